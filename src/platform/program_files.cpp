/*
 * Builds an ordered list of full paths for a file name; BesideProgram takes the first that exists,
 * and MissingProgramFileMessage prints the same list.
 */
#include "platform/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* kInstalledDataFolder = ROAVIX_DATA_DIR;
// The data folder seen from the installed executable's folder.
constexpr const char* kDataFolderFromProgram = ROAVIX_DATA_DIR_FROM_BIN;
}  // namespace

QString ProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // applicationDirPath needs the application object, so before there is one the folder comes from
  // the /proc link to the running executable.
  return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}

QStringList ProgramFileCandidates(const QString& fileName) {
  const QDir program(ProgramFolder());
  QStringList places = {program.filePath(fileName),
                        QDir::cleanPath(program.filePath(QString(kDataFolderFromProgram) + "/" + fileName)),
                        QDir(kInstalledDataFolder).filePath(fileName)};
  // With "../" already resolved by cleanPath, the relative and the configured data folder can give
  // the same text; the duplicate is then dropped.
  places.removeDuplicates();
  return places;
}

QString BesideProgram(const QString& fileName) {
  const QStringList places = ProgramFileCandidates(fileName);
  for (const QString& place : places)
    if (QFileInfo::exists(place)) return place;
  // The list holds at least one path, so first() is valid.
  return places.first();
}

QString MissingProgramFileMessage(const QString& fileName) {
  return QString("%1 is missing (looked in: %2)").arg(fileName, ProgramFileCandidates(fileName).join(", "));
}
