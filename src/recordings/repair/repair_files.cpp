/*
 * Derives the names a repair uses from the recording's path, all in the recording's own folder so
 * that renames stay on one file system. File operations report an errno value, which
 * RepairErrorText turns into message text. The check for a finished recording walks the top-level
 * boxes from header to header and does not read their contents.
 */
#include "recordings/repair/repair_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t Be(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Succeeds only when all n bytes arrive: pread may deliver fewer, so the loop goes on from where
// it stopped, and the end of the file counts as failure.
bool ReadAt(int fd, std::uint8_t* to, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

// "/v/a.mp4" gives "/v/original_a.mp4".
std::filesystem::path RepairBackupPath(const std::filesystem::path& path) {
  return path.parent_path() / ("original_" + path.filename().string());
}

std::filesystem::path RepairTempPath(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".repairing");
}

int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL comes from a file system without the flag, ENOSYS from a kernel without the call. Any
  // other error is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No RENAME_NOREPLACE here: link + unlink refuses an existing name as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // When the old name cannot be removed, the new one is taken back so that the file does not keep
  // two names. The error is saved first because the second unlink may change errno.
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // EINVAL means that this file system cannot sync a folder, which counts as success.
  const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return result;
}

std::string RepairErrorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool IsFinishedRecording(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool finished = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const std::uint64_t length = finished ? static_cast<std::uint64_t>(info.st_size) : 0;
  bool moov = false, mdat = false;
  std::uint64_t at = 0;
  // Boxes of 32, 1000 and 5000 bytes in a 6032-byte file move the position to 32, 1032 and 6032,
  // where the walk ends. An empty file skips the loop and fails for want of 'moov' and 'mdat'.
  for (int box = 0; finished && at < length; ++box) {
    std::uint8_t head[16];
    if (length - at < 8 || !ReadAt(fd, head, 8, at)) {
      finished = false;
      break;
    }
    std::uint64_t size = Be(head, 4);
    // Size 1 means that the real size follows the type as 64 bits. If it cannot be read, the size
    // becomes 0 and the check below ends the walk.
    if (size == 1) {
      finished = length - at >= 16 && ReadAt(fd, head + 8, 8, at + 8);
      size = finished ? Be(head + 8, 8) : 0;
    } else if (size == 0) {
      size = length - at;  // the box runs to the end of the file
    }
    const bool ftyp = std::memcmp(head + 4, "ftyp", 4) == 0;
    // The lower bound makes every step advance; the upper one keeps length - at from wrapping
    // below zero. 'ftyp' must be the first box and may not appear again.
    if (size < 8 || size > length - at || (box == 0) != ftyp) {
      finished = false;
      break;
    }
    moov = moov || std::memcmp(head + 4, "moov", 4) == 0;
    mdat = mdat || std::memcmp(head + 4, "mdat", 4) == 0;
    at += size;
  }
  ::close(fd);
  return finished && moov && mdat && at == length;
}
