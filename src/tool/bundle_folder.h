#pragma once
// The new folder of an evidence bundle and the files made in it: each made
// with exclusive creation relative to the folder, never following a link,
// and all taken away again unless the bundle is kept.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/native_path.h"
#include "recordings/repair/repair_files.h"

inline QString BundleErrorText(int error) { return QString::fromStdString(RepairErrorText(error)); }

// The files made in OUTDIR, to hash them and to take them away again on a
// failure. Paths are relative to OUTDIR, with '/' between folders.
class BundleFolder {
 public:
  ~BundleFolder() {
    if (!kept) Remove();
    if (dir >= 0) ::close(dir);
  }
  // Makes OUTDIR; empty, or why not.
  QString Make(const QString& path) {
    root = NativePath(path);
    if (::mkdir(root.constData(), 0755) != 0)
      return errno == EEXIST ? QString("exists already; give a new folder") : BundleErrorText(errno);
    made = true;
    dir = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return dir < 0 ? BundleErrorText(errno) : QString();
  }
  QString MakeFolder(const QByteArray& name) {
    if (::mkdirat(dir, name.constData(), 0755) != 0) return BundleErrorText(errno);
    folders.push_back(name);
    return {};
  }
  bool HasFolder(const QByteArray& name) const { return std::find(folders.begin(), folders.end(), name) != folders.end(); }
  // A new file; -1 with errno on a failure.
  int Create(const QByteArray& name) {
    const int fd = ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) files.push_back({name, {}});
    return fd;
  }
  void SetHash(const QByteArray& hex) { files.back().hash = hex; }
  // Writes a whole file: empty, or why not.
  QString Write(const QByteArray& name, const QByteArray& bytes, bool hashed = true) {
    const int fd = Create(name);
    if (fd < 0) return BundleErrorText(errno);
    const QString error = WriteAll(fd, bytes.constData(), std::size_t(bytes.size()));
    const QString closed = Close(fd);
    if (hashed) SetHash(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return !error.isEmpty() ? error : closed;
  }
  static QString WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return BundleErrorText(w < 0 ? errno : ENOSPC);
      p += w;
      n -= std::size_t(w);
    }
    return {};
  }
  static QString Close(int fd) {
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    return ::close(fd) == 0 && synced ? QString() : BundleErrorText(synced ? errno : error);
  }
  // "HASH  NAME" lines of sha256sum; names with a backslash or a line break
  // take its escaped form (a leading backslash, "\\" and "\n").
  QByteArray Manifest() const {
    QByteArray out;
    for (const File& f : files) {
      if (f.hash.isEmpty()) continue;
      QByteArray name = f.name;
      const bool escaped = name.contains('\\') || name.contains('\n');
      if (escaped) name.replace("\\", "\\\\").replace("\n", "\\n");
      out += (escaped ? "\\" : "") + f.hash + "  " + name + "\n";
    }
    return out;
  }
  void Keep() { kept = true; }
  bool Kept() const { return kept; }

 private:
  void Remove() {
    if (!made) return;
    if (dir >= 0) {
      for (auto it = files.rbegin(); it != files.rend(); ++it) ::unlinkat(dir, it->name.constData(), 0);
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::unlinkat(dir, it->constData(), AT_REMOVEDIR);
    }
    ::rmdir(root.constData());
  }
  struct File {
    QByteArray name, hash;
  };
  QByteArray root;
  int dir = -1;
  bool made = false, kept = false;
  std::vector<File> files;
  std::vector<QByteArray> folders;
};
