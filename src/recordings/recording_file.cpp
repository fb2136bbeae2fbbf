#include "recordings/recording_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"
#include "platform/regular_file.h"

QString RecordingFileName(const QString& path) {
  return path.mid(path.lastIndexOf('/') + 1);
}

bool IsReadOnlyRecording(const QString& path) {
  struct stat st;
  const QByteArray name = NativePath(path);
  return ::stat(name.constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

RecordingFile::~RecordingFile() {
  if (fd >= 0) ::close(fd);
}

bool RecordingFile::Open(const QString& path) {
  held = false;
  error.clear();
  if (fd >= 0) ::close(fd);
  // Only a regular file, and without waiting: a named pipe or a device under
  // a recording's name is not one.
  RegularFile file = RegularFile::Open(path);
  fd = file.Release();
  if (fd < 0) {
    error = file.Error();
    return false;
  }
  size = file.Size();
  // A read lease is refused (EAGAIN) while any process has the file open for
  // writing. Other errors (no lease support, not the owner) say nothing.
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN) {
    held = true;
    error = QStringLiteral("in use by another program");
    ::close(fd);
    fd = -1;
    return false;
  }
  return true;
}

std::size_t RecordingFile::ReadAt(std::int64_t offset, void* buffer, std::size_t n) const {
  if (fd < 0 || offset < 0) return 0;
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    const ssize_t r = ::pread(fd, out + done, n - done, offset + std::int64_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += std::size_t(r);
  }
  return done;
}
