#include "recordings/repair/repair_write.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kCopyBlock = kMiB;
constexpr std::uint64_t kFillerLimit = 30 * kMiB;
constexpr std::uint64_t kFillerStep = 10 * kMiB;
constexpr std::uint32_t kEmptyFiller = 100;  // the box written when the data meets the target exactly
constexpr std::uint32_t kBoxHeader = 8;

std::string ErrorText(int error) { return RepairErrorText(error); }

bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset, int& error) {
  while (n > 0) {
    const ssize_t done = ::pwrite(fd, data, n, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error = done < 0 ? errno : ENOSPC;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
  return true;
}

// Copies n bytes between two files inside the kernel where it can, through a
// buffer where it cannot. A source that ends early is an error.
class BlockCopier {
 public:
  BlockCopier(int from, int to) : from(from), to(to) {}

  bool Copy(std::uint64_t fromOffset, std::uint64_t toOffset, std::uint64_t n, int& error) {
    while (n > 0 && inKernel) {
      auto in = static_cast<loff_t>(fromOffset), out = static_cast<loff_t>(toOffset);
      const ssize_t done = ::copy_file_range(from, &in, to, &out, n, 0);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                       errno == EBADF) && !copied) {
        inKernel = false;
        break;
      }
      if (done < 0) {
        error = errno;
        return false;
      }
      if (done == 0) {
        error = EIO;  // the source is shorter than it was when scanned
        return false;
      }
      copied = true;
      fromOffset += static_cast<std::uint64_t>(done);
      toOffset += static_cast<std::uint64_t>(done);
      n -= static_cast<std::uint64_t>(done);
    }
    while (n > 0) {
      buffer.resize(kCopyBlock);
      const std::size_t want = std::min<std::uint64_t>(n, buffer.size());
      const ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(fromOffset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error = got < 0 ? errno : EIO;
        return false;
      }
      if (!WriteAllAt(to, buffer.data(), static_cast<std::size_t>(got), toOffset, error)) return false;
      fromOffset += static_cast<std::uint64_t>(got);
      toOffset += static_cast<std::uint64_t>(got);
      n -= static_cast<std::uint64_t>(got);
    }
    return true;
  }

 private:
  const int from;
  const int to;
  bool inKernel = true;
  bool copied = false;
  std::vector<std::uint8_t> buffer;
};

}  // namespace

RepairLayout RepairLayoutFor(std::uint64_t dataLength, std::uint32_t headerSpace) {
  const std::uint64_t used = dataLength + headerSpace;
  std::uint64_t target = dataLength > 0x11800000 ? 0x1b800000   // above 280 MiB: 440 MiB
                         : dataLength > 0x6400000 ? 0x11800000  // above 100 MiB: 280 MiB
                                                  : 0x6400000;  // 100 MiB
  if (target < used || target - used > kFillerLimit) {
    target = used % kFillerStep == 0 ? used + kFillerStep : used / kMiB * kMiB + kFillerStep;
  }
  RepairLayout layout;
  std::uint64_t filler = target - used;
  // No box fits in 1 to 7 bytes: take the smallest one. None at all: the
  // camera's 100-byte box.
  if (filler == 0) filler = kEmptyFiller;
  if (filler < kBoxHeader) filler = kBoxHeader;
  layout.fillerSize = static_cast<std::uint32_t>(filler);
  layout.targetSize = used + filler;
  return layout;
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Gives the recording its backup name as well (a hard link), or, where the
// filesystem has none, moves it there. `moved` tells which was done. 0 or the
// error; the name that was added always holds the file that was read.
int MoveOriginalAside(const std::filesystem::path& path, const std::filesystem::path& backup,
                      const struct stat& source, bool& moved) {
  moved = false;
  if (::link(path.c_str(), backup.c_str()) != 0) {
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return errno;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) != 0) return errno;
    moved = true;
  }
  struct stat now {};
  if (::stat(backup.c_str(), &now) != 0 || !SameFile(now, source)) {
    // Another file took the recording's name since it was read: undo.
    if (moved) RenameNoReplace(backup, path);
    else ::unlink(backup.c_str());
    return ESTALE;
  }
  return 0;
}

}  // namespace

namespace {

// The recording as it was scanned: its descriptor, or -1 and why not.
int OpenScanned(const std::filesystem::path& path, std::uint64_t dataLength, struct stat& info, std::string& why) {
  const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    why = "cannot open " + path.string() + ": " + ErrorText(errno);
    return -1;
  }
  if (::fstat(source, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < dataLength) {
    ::close(source);
    why = path.string() + " changed since it was scanned";
    return -1;
  }
  return source;
}

// Writes header + the first dataLength bytes of source + the filler to temp
// (created exclusively, with mode) and makes it durable (progress 30 to 100).
// On failure temp is gone and why says what failed; created tells whether
// temp had been made.
bool WriteRepairedData(int source, const std::filesystem::path& temp, mode_t mode,
                       const std::vector<std::uint8_t>& header, std::uint64_t dataLength, RepairProgress& progress,
                       std::string& why, bool& created, bool& cancelled) {
  const auto headerSpace = static_cast<std::uint32_t>(header.size());
  const RepairLayout layout = RepairLayoutFor(dataLength, headerSpace);
  created = false;
  const int target = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (target < 0) {
    why = "cannot create " + temp.string() + ": " + ErrorText(errno);
    return false;
  }
  created = true;
  auto discard = [&](bool targetOpen, const std::string& what) {
    if (targetOpen) ::close(target);
    ::unlink(temp.c_str());
    why = what;
    return false;
  };
  auto failed = [&](int error) { return "cannot write " + temp.string() + ": " + ErrorText(error); };

  int error = 0;
  if (!WriteAllAt(target, header.data(), header.size(), 0, error)) return discard(true, failed(error));

  // The copy's share of the 70 points of writing; a long filler takes the rest.
  const int share = layout.fillerSize > headerSpace ? 5 : 70;
  BlockCopier copier(source, target);
  const std::uint64_t blocks = dataLength / kCopyBlock;
  for (std::uint64_t j = 0; j < blocks; ++j) {
    if (!copier.Copy(j * kCopyBlock, headerSpace + j * kCopyBlock, kCopyBlock, error))
      return discard(true, failed(error));
    if (progress.CancelRequested()) {
      cancelled = true;
      return discard(true, "cancelled");
    }
    progress.SetProgress(static_cast<int>(j * share / blocks + 30));
  }
  const std::uint64_t rest = dataLength % kCopyBlock;
  if (rest > 0 && !copier.Copy(blocks * kCopyBlock, headerSpace + blocks * kCopyBlock, rest, error))
    return discard(true, failed(error));

  // The filler: one 'free' box, written in header-sized blocks when larger.
  const std::uint64_t fillerAt = headerSpace + dataLength;
  const std::uint32_t filler = layout.fillerSize;
  std::vector<std::uint8_t> block(std::min(filler, headerSpace), 0);
  const std::uint8_t boxHeader[kBoxHeader] = {static_cast<std::uint8_t>(filler >> 24),
                                              static_cast<std::uint8_t>(filler >> 16),
                                              static_cast<std::uint8_t>(filler >> 8),
                                              static_cast<std::uint8_t>(filler), 'f', 'r', 'e', 'e'};
  std::memcpy(block.data(), boxHeader, kBoxHeader);
  const std::uint64_t fillerBlocks = filler / block.size();
  for (std::uint64_t j = 0; j < fillerBlocks; ++j) {
    if (!WriteAllAt(target, block.data(), block.size(), fillerAt + j * block.size(), error))
      return discard(true, failed(error));
    if (j == 0) std::memset(block.data(), 0, kBoxHeader);
    if (progress.CancelRequested()) {
      cancelled = true;
      return discard(true, "cancelled");
    }
    if (j > 0) progress.SetProgress(static_cast<int>((70 - share) * j / (fillerBlocks - 1) + share + 30));
  }
  const std::uint64_t fillerRest = filler % block.size();
  if (fillerRest > 0 &&
      !WriteAllAt(target, block.data(), fillerRest, fillerAt + fillerBlocks * block.size(), error))
    return discard(true, failed(error));

  // The whole file on the disk before any name changes. Some filesystems
  // report a full disk only here or when the file is closed.
  if (::fsync(target) != 0) return discard(true, failed(errno));
  if (::close(target) != 0) return discard(false, failed(errno));
  return true;
}

}  // namespace

RepairWriteResult WriteRepairedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& header,
                                    std::uint64_t dataLength, RepairProgress& progress) {
  RepairWriteResult result;
  const std::filesystem::path backup = RepairBackupPath(path);
  const std::filesystem::path temp = RepairTempPath(path);

  if (header.size() < 16) {
    result.message = "no header to write";
    return result;
  }
  struct stat sourceInfo {};
  const int source = OpenScanned(path, dataLength, sourceInfo, result.message);
  if (source < 0) return result;
  // The backup name must be free; checked now so that no copy is made in vain.
  struct stat backupInfo {};
  if (::lstat(backup.c_str(), &backupInfo) == 0) {
    ::close(source);
    result.message = backup.string() + " already exists; nothing was changed";
    return result;
  }
  ::unlink(temp.c_str());  // left by a repair that was stopped
  {
    std::string why;
    bool created = false;
    if (!WriteRepairedData(source, temp, sourceInfo.st_mode & 0777, header, dataLength, progress, why, created,
                           result.cancelled)) {
      ::close(source);
      result.message = created ? why + "; " + path.string() + " is as it was" : why + "; nothing was changed";
      return result;
    }
  }
  // Deletes the temporary file; the recording was not touched.
  auto discard = [&](const std::string& why) {
    ::close(source);
    ::unlink(temp.c_str());
    result.message = why + "; " + path.string() + " is as it was";
    return result;
  };

  // From here on the repair is not cancelled: two renames remain.
  bool moved = false;
  if (const int moveError = MoveOriginalAside(path, backup, sourceInfo, moved)) {
    const std::string why = moveError == EEXIST   ? backup.string() + " already exists"
                            : moveError == ESTALE ? path.string() + " changed during the repair"
                                                  : "cannot rename " + path.string() + ": " + ErrorText(moveError);
    return discard(why);
  }
  const int named = moved ? RenameNoReplace(temp, path) : (::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno);
  if (named != 0) {
    // Undo the backup name; the recording is still whole under one name.
    if (moved) RenameNoReplace(backup, path);
    else ::unlink(backup.c_str());
    ::unlink(temp.c_str());
    ::close(source);
    result.message = "cannot rename " + temp.string() + " to " + path.string() + ": " + ErrorText(named);
    result.message += std::filesystem::exists(path) ? "; nothing was changed"
                                                    : "; the recording is kept as " + backup.string();
    return result;
  }
  SyncFolder(path.parent_path());
  ::close(source);
  progress.SetProgress(100);
  result.written = true;
  return result;
}

RepairWriteResult WriteRepairedCopy(const std::filesystem::path& path, const std::filesystem::path& destination,
                                    const std::vector<std::uint8_t>& header, std::uint64_t dataLength,
                                    RepairProgress& progress) {
  RepairWriteResult result;
  if (header.size() < 16) {
    result.message = "no header to write";
    return result;
  }
  struct stat existing {};
  if (::lstat(destination.c_str(), &existing) == 0) {
    result.message = destination.string() + " already exists; nothing was changed";
    return result;
  }
  struct stat sourceInfo {};
  const int source = OpenScanned(path, dataLength, sourceInfo, result.message);
  if (source < 0) return result;
  const std::filesystem::path temp = RepairTempPath(destination);
  ::unlink(temp.c_str());
  std::string why;
  bool created = false;
  const bool written = WriteRepairedData(source, temp, 0644, header, dataLength, progress, why, created,
                                         result.cancelled);
  ::close(source);
  if (!written) {
    result.message = why + "; nothing was saved";
    return result;
  }
  // A file that appeared under the name meanwhile is never replaced.
  if (const int named = RenameNoReplace(temp, destination)) {
    ::unlink(temp.c_str());
    result.message = "cannot rename " + temp.string() + " to " + destination.string() + ": " + ErrorText(named) +
                     "; nothing was saved";
    return result;
  }
  SyncFolder(destination.parent_path());
  progress.SetProgress(100);
  result.written = true;
  return result;
}
