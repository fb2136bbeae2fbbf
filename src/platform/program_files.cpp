#include "platform/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* kInstalledDataFolder = ROAVIX_DATA_DIR;
}

QString ProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}

QString BesideProgram(const QString& fileName) {
  const QString local = QDir(ProgramFolder()).filePath(fileName);
  if (QFileInfo::exists(local)) return local;
  const QString installed = QDir(kInstalledDataFolder).filePath(fileName);
  if (QFileInfo::exists(installed)) return installed;
  return local;
}
