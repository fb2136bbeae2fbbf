#include "platform/app_settings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "platform/regular_file.h"
#include "platform/settings_file.h"

namespace {

const QString kOrganisation = QStringLiteral("Roavix");
const QString kApplication = QStringLiteral("Roavix");

// A settings file as last read, and what it was then: read again only when
// it changed (another inode, size or time), so that a value read on every
// paint costs a stat.
struct CachedFile {
  QString path;
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  SettingsValues values;
};

// Guarded by `cacheLock`.
std::mutex cacheLock;
std::vector<CachedFile> cache;
QString userFolder;

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

const CachedFile& Refreshed(CachedFile& file) {
  struct stat info {};
  if (::stat(QFile::encodeName(file.path).constData(), &info) != 0) {
    file.present = false;
    file.values.clear();
    return file;
  }
  if (file.present && file.device == info.st_dev && file.inode == info.st_ino && file.size == info.st_size &&
      Same(file.modified, info.st_mtim) && Same(file.changed, info.st_ctim))
    return file;
  file.present = true;
  file.device = info.st_dev;
  file.inode = info.st_ino;
  file.size = info.st_size;
  file.modified = info.st_mtim;
  file.changed = info.st_ctim;
  QString error;
  if (const auto text = ReadRegularFile(file.path, kSettingsFileLimit, &error)) {
    file.values = ParseSettingsText(*text);
  } else {
    file.values.clear();
    // Once for each state of the file: the cache keeps it until it changes.
    std::fprintf(stderr, "roavix: ignoring the settings file %s: %s\n", qPrintable(file.path), qPrintable(error));
  }
  return file;
}

QVariant ReadValue(const QString& group, const QString& key) {
  const QString name = NormalSettingsKey(group + u'/' + key);
  const QStringList paths = SettingsFilePaths();
  std::lock_guard guard(cacheLock);
  if (cache.size() != static_cast<std::size_t>(paths.size()) ||
      !std::equal(cache.begin(), cache.end(), paths.begin(),
                  [](const CachedFile& file, const QString& path) { return file.path == path; })) {
    cache.clear();
    for (const QString& path : paths) {
      CachedFile file;
      file.path = path;
      cache.push_back(std::move(file));
    }
  }
  for (CachedFile& file : cache) {
    const SettingsValues& values = Refreshed(file).values;
    const auto it = values.find(name);
    if (it != values.end()) return it->second;
  }
  return {};
}

}  // namespace

QStringList SettingsFilePaths() {
  QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  QString user;
  {
    std::lock_guard guard(cacheLock);
    user = userFolder;
  }
  if (user.isEmpty()) user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // The first standard place is the user's own (the writable one).
  if (!folders.isEmpty()) folders.removeFirst();
  const QString appFile = kOrganisation + u'/' + kApplication + QStringLiteral(".conf");
  const QString orgFile = kOrganisation + QStringLiteral(".conf");
  QStringList paths{user + u'/' + appFile, user + u'/' + orgFile};
  for (const QString& folder : folders) paths.append(folder + u'/' + appFile);
  for (const QString& folder : folders) paths.append(folder + u'/' + orgFile);
  return paths;
}

void SetUserSettingsFolder(const QString& folder) {
  std::lock_guard guard(cacheLock);
  userFolder = folder;
  cache.clear();
}

int ReadSettingInt(const QString& group, const QString& key, int fallback) {
  bool ok = false;
  const int value = ReadValue(group, key).toInt(&ok);
  return ok ? value : fallback;
}

QString ReadSettingString(const QString& group, const QString& key, const QString& fallback) {
  const QVariant v = ReadValue(group, key);
  return v.isValid() ? v.toString() : fallback;
}

void WriteSettings(const QString& group, const QVariantMap& values) {
  QSettings s(SettingsFilePaths().first(), QSettings::IniFormat);
  s.setAtomicSyncRequired(true);
  s.beginGroup(group);
  for (auto it = values.begin(); it != values.end(); ++it) s.setValue(it.key(), it.value());
}

void RemoveSettingGroup(const QString& group) {
  QSettings s(SettingsFilePaths().first(), QSettings::IniFormat);
  s.setAtomicSyncRequired(true);
  s.remove(group);
}

void WriteSetting(const QString& group, const QString& key, const QVariant& value) {
  QSettings s(SettingsFilePaths().first(), QSettings::NativeFormat);
  s.setValue(group + u'/' + key, value);
}
