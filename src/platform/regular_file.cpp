#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/native_path.h"

namespace {

QString OpenErrorText(int number) {
  switch (number) {
    case ENOENT: return QStringLiteral("no such file");
    case EACCES: return QStringLiteral("permission denied");
    case ENOTDIR: return QStringLiteral("a folder on the way is a file");
    case ELOOP: return QStringLiteral("too many levels of symbolic links");
    default: {
      QString text = QString::fromLocal8Bit(std::strerror(number));
      if (!text.isEmpty()) text[0] = text[0].toLower();
      return text;
    }
  }
}

QString KindText(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder, not a file");
  if (S_ISFIFO(mode)) return QStringLiteral("not a regular file (a named pipe)");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("not a regular file (a device)");
  if (S_ISSOCK(mode)) return QStringLiteral("not a regular file (a socket)");
  return QStringLiteral("not a regular file");
}

QString TooLargeText(std::int64_t size, std::int64_t limit) {
  return QStringLiteral("too large (%1 bytes; at most %2)").arg(size).arg(limit);
}

}  // namespace

RegularFile RegularFile::Open(const char* nativePath) {
  RegularFile file;
  // Non-blocking: opening a named pipe for reading would otherwise wait for a
  // writer. For a regular file the flag changes nothing.
  const int opened = ::open(nativePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (opened < 0) {
    file.errorNumber = errno;
    file.error = OpenErrorText(file.errorNumber);
    return file;
  }
  struct stat info {};
  if (::fstat(opened, &info) != 0) {
    file.errorNumber = errno;
    file.error = OpenErrorText(file.errorNumber);
    ::close(opened);
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.error = KindText(info.st_mode);
    ::close(opened);
    return file;
  }
  file.fd = opened;
  file.size = static_cast<std::int64_t>(info.st_size);
  return file;
}

RegularFile RegularFile::Open(const QString& path) { return Open(NativePath(path).constData()); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      size(other.size),
      errorNumber(other.errorNumber),
      error(std::move(other.error)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    size = other.size;
    errorNumber = other.errorNumber;
    error = std::move(other.error);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd >= 0) ::close(fd);
}

int RegularFile::Release() { return std::exchange(fd, -1); }

bool RegularFile::CheckSize(std::int64_t limit) {
  if (fd < 0) return false;
  if (size <= limit) return true;
  error = TooLargeText(size, limit);
  return false;
}

std::optional<QByteArray> RegularFile::ReadAll(std::int64_t limit) {
  if (!CheckSize(limit)) return std::nullopt;
  auto tooLarge = [this, limit](std::int64_t bytes) {
    error = TooLargeText(bytes, limit);
    return std::nullopt;
  };
  // One byte past the limit tells a file that grew (or a file whose stated
  // size says nothing, as in /proc) from one that fits.
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(std::min(size, limit) + 1));
  std::int64_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (done > limit) return tooLarge(done);
      bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(limit + 1, std::max<std::int64_t>(done * 2, 4096))));
    }
    const ssize_t got = ::pread(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done), done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = QStringLiteral("read error: %1").arg(OpenErrorText(errno));
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  if (done > limit) return tooLarge(done);
  bytes.resize(static_cast<qsizetype>(done));
  return bytes;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, std::int64_t limit, QString* error) {
  RegularFile file = RegularFile::Open(path);
  auto bytes = file.ReadAll(limit);
  if (!bytes && error) *error = file.Error();
  return bytes;
}
