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

std::string ErrorText(int error) { return std::strerror(error); }

// Renames without ever replacing an existing file. Filesystems without
// RENAME_NOREPLACE get link + unlink, which refuses an existing name as well.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return error;
  }
  return 0;
}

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

std::filesystem::path RepairBackupPath(const std::filesystem::path& path) {
  return path.parent_path() / ("original_" + path.filename().string());
}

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

RepairWriteResult WriteRepairedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& header,
                                    std::uint64_t dataLength, RepairProgress& progress) {
  RepairWriteResult result;
  const std::filesystem::path backup = RepairBackupPath(path);
  const auto headerSpace = static_cast<std::uint32_t>(header.size());
  const RepairLayout layout = RepairLayoutFor(dataLength, headerSpace);

  if (header.size() < 16) {
    result.message = "no header to write";
    return result;
  }
  // The source is opened before the rename: the descriptor follows the data
  // to its backup name.
  const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    result.message = "cannot open " + path.string() + ": " + ErrorText(errno);
    return result;
  }
  struct stat sourceInfo {};
  if (::fstat(source, &sourceInfo) != 0 || static_cast<std::uint64_t>(sourceInfo.st_size) < dataLength) {
    ::close(source);
    result.message = path.string() + " changed since it was scanned";
    return result;
  }
  if (const int error = RenameNoReplace(path, backup)) {
    ::close(source);
    result.message = error == EEXIST ? backup.string() + " already exists; nothing was changed"
                                     : "cannot rename " + path.string() + ": " + ErrorText(error);
    return result;
  }
  const int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, sourceInfo.st_mode & 0777);
  if (target < 0) {
    const int error = errno;
    ::close(source);
    result.message = "cannot create " + path.string() + ": " + ErrorText(error) + "; the recording is kept as " +
                     backup.string();
    return result;
  }

  // Deletes the partial file and gives the data its name back.
  auto abandon = [&](bool targetOpen, const std::string& why) {
    if (targetOpen) ::close(target);
    ::close(source);
    ::unlink(path.c_str());
    if (const int error = RenameNoReplace(backup, path)) {
      result.message = why + "; the recording is kept as " + backup.string() + " (" + ErrorText(error) + ")";
    } else {
      result.message = why + "; " + path.string() + " is as it was";
    }
    return result;
  };
  auto failed = [&](int error) { return "cannot write " + path.string() + ": " + ErrorText(error); };

  int error = 0;
  if (!WriteAllAt(target, header.data(), header.size(), 0, error)) return abandon(true, failed(error));

  // The copy's share of the 70 points of writing; a long filler takes the rest.
  const int share = layout.fillerSize > headerSpace ? 5 : 70;
  BlockCopier copier(source, target);
  const std::uint64_t blocks = dataLength / kCopyBlock;
  for (std::uint64_t j = 0; j < blocks; ++j) {
    if (!copier.Copy(j * kCopyBlock, headerSpace + j * kCopyBlock, kCopyBlock, error))
      return abandon(true, failed(error));
    if (progress.CancelRequested()) {
      result.cancelled = true;
      return abandon(true, "cancelled");
    }
    progress.SetProgress(static_cast<int>(j * share / blocks + 30));
  }
  const std::uint64_t rest = dataLength % kCopyBlock;
  if (rest > 0 && !copier.Copy(blocks * kCopyBlock, headerSpace + blocks * kCopyBlock, rest, error))
    return abandon(true, failed(error));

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
      return abandon(true, failed(error));
    if (j == 0) std::memset(block.data(), 0, kBoxHeader);
    if (progress.CancelRequested()) {
      result.cancelled = true;
      return abandon(true, "cancelled");
    }
    if (j > 0) progress.SetProgress(static_cast<int>((70 - share) * j / (fillerBlocks - 1) + share + 30));
  }
  const std::uint64_t fillerRest = filler % block.size();
  if (fillerRest > 0 &&
      !WriteAllAt(target, block.data(), fillerRest, fillerAt + fillerBlocks * block.size(), error))
    return abandon(true, failed(error));

  // Some filesystems report a full disk only when the file is closed.
  if (::close(target) != 0) return abandon(false, failed(errno));
  ::close(source);
  progress.SetProgress(100);
  result.written = true;
  return result;
}
