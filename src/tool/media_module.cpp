/*
 * Finds the media module in one of three places and loads it into the process with dlopen. Two
 * function statics carry the outcome between calls: a success returns at once, and a failure is
 * kept and repeated without searching again.
 */
#include "tool/media_module.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

#include "platform/program_files.h"

bool LoadMediaModule(QString* error) {
  static bool loaded = false;
  static QString failure;
  if (loaded) return true;
  if (!failure.isEmpty()) {
    if (error) *error = failure;
    return false;
  }
  const QString folder = ProgramFolder();
  const QStringList places = {QDir(folder).filePath(ROAVIX_MEDIA_MODULE),
                              QDir::cleanPath(QDir(folder).filePath(ROAVIX_MODULE_DIR_FROM_BIN "/" ROAVIX_MEDIA_MODULE)),
                              QDir(ROAVIX_MODULE_DIR).filePath(ROAVIX_MEDIA_MODULE)};
  // The first place that exists decides: if the file there does not load, the loader's reason is
  // reported and later places are not tried.
  for (const QString& place : places) {
    if (!QFileInfo::exists(place)) continue;
    // Kept for the life of the process: its commands and Qt objects live on.
    if (dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL)) {
      loaded = true;
      return true;
    }
    failure = QString("cannot load %1 (%2)").arg(place, QString::fromLocal8Bit(dlerror()));
    if (error) *error = failure;
    return false;
  }
  failure = QString("%1 is missing (looked in: %2)").arg(ROAVIX_MEDIA_MODULE, places.join(", "));
  if (error) *error = failure;
  return false;
}
