#include "platform/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The installed layout, set by the build from the install directories.
constexpr const char* kInstalledDataFolder = ROAVIX_DATA_DIR;
constexpr const char* kInstalledHelperFolder = ROAVIX_HELPER_DIR;
// The helper folder below the prefix (libexec/roavix): a program running from
// a folder that ends so is a helper.
constexpr const char* kHelperFolderBelowPrefix = ROAVIX_HELPER_DIR_BELOW_PREFIX;
// The data and helper folders seen from the installed programs' folders.
constexpr const char* kDataFolderFromProgram = ROAVIX_DATA_DIR_FROM_BIN;
constexpr const char* kDataFolderFromHelper = ROAVIX_DATA_DIR_FROM_HELPER;
constexpr const char* kHelperFolderFromProgram = ROAVIX_HELPER_DIR_FROM_BIN;

QStringList Places(const QString& fileName, const char* relativeFolder, const char* installedFolder) {
  const QDir program(ProgramFolder());
  QStringList places = {program.filePath(fileName),
                        QDir::cleanPath(program.filePath(QString(relativeFolder) + "/" + fileName)),
                        QDir(installedFolder).filePath(fileName)};
  places.removeDuplicates();
  return places;
}
}  // namespace

QString ProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // applicationDirPath needs the application object, so before there is one the folder comes from
  // the /proc link to the running executable.
  return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
}

QStringList ProgramFileCandidates(const QString& fileName) {
  const bool helper = QDir::cleanPath(ProgramFolder()).endsWith(QString("/") + kHelperFolderBelowPrefix);
  return Places(fileName, helper ? kDataFolderFromHelper : kDataFolderFromProgram, kInstalledDataFolder);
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

QStringList HelperProgramCandidates(const QString& programName) {
  return Places(programName, kHelperFolderFromProgram, kInstalledHelperFolder);
}
