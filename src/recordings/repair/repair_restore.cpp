#include "recordings/repair/repair_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "recordings/repair/repair_files.h"
#include "recordings/repair/repair_header.h"

namespace {

namespace fs = std::filesystem;

// Compared a block at a time: a recording may be gigabytes long.
constexpr std::size_t kCompareBlock = 1 << 20;
// A repaired file holds 'ftyp', 'moov' and 'free' ahead of 'mdat'.
constexpr int kBoxesBeforeMediaData = 16;

// What a name held when it was checked: a restore goes ahead only while the
// name still holds that file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

std::optional<FileIdentity> IdentityOfName(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

// A regular file opened for reading (never a FIFO or a device that could
// block or never end), without following a symbolic link.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path)
      : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)) {
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd);
      fd = -1;
    }
    if (fd >= 0) {
      identity = IdentityOf(info);
      length = static_cast<std::uint64_t>(info.st_size);
    }
  }
  ~ReadOnlyFile() {
    if (fd >= 0) ::close(fd);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool Open() const { return fd >= 0; }
  std::uint64_t Length() const { return length; }
  const FileIdentity& Identity() const { return identity; }
  // Bytes read at offset: fewer than n only at the end of the file or on an
  // error.
  std::size_t Read(std::uint8_t* to, std::size_t n, std::uint64_t offset) const {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int fd;
  FileIdentity identity;
  std::uint64_t length = 0;
};

std::uint64_t Be(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// Whether `length` bytes of a from aFrom equal those of b from bFrom; a
// short read on either side counts as a difference.
bool SameBytes(const ReadOnlyFile& a, std::uint64_t aFrom, const ReadOnlyFile& b, std::uint64_t bFrom,
               std::uint64_t length) {
  std::vector<std::uint8_t> x(kCompareBlock), y(kCompareBlock);
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kCompareBlock, length - done));
    if (a.Read(x.data(), n, aFrom + done) != n || b.Read(y.data(), n, bFrom + done) != n ||
        std::memcmp(x.data(), y.data(), n) != 0)
      return false;
    done += n;
  }
  return true;
}

bool AllZero(const ReadOnlyFile& file, std::uint64_t from, std::uint64_t length) {
  std::vector<std::uint8_t> block(kCompareBlock);
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kCompareBlock, length - done));
    if (file.Read(block.data(), n, from + done) != n) return false;
    if (std::any_of(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), [](std::uint8_t b) { return b; }))
      return false;
    done += n;
  }
  return true;
}

struct Box {
  std::uint64_t header = 8;  // 8, or 16 with a 64-bit size
  std::uint64_t size = 0;    // header included; may reach past the end of a file cut short
  char type[4] = {};
};

// The box header at `at` as the box format defines it: a 32-bit size, where
// 1 means a 64-bit size follows the type and 0 that the box runs to the end
// of the file. Nothing when the header is cut off or its size is too small.
std::optional<Box> ReadBox(const ReadOnlyFile& file, std::uint64_t at) {
  const std::uint64_t left = file.Length() > at ? file.Length() - at : 0;
  std::uint8_t head[16];
  if (left < 8 || file.Read(head, 8, at) != 8) return std::nullopt;
  Box box;
  std::memcpy(box.type, head + 4, 4);
  box.size = Be(head, 4);
  if (box.size == 1) {
    if (left < 16 || file.Read(head + 8, 8, at + 8) != 8) return std::nullopt;
    box.header = 16;
    box.size = Be(head + 8, 8);
  } else if (box.size == 0) {
    box.size = left;
  }
  if (box.size < box.header) return std::nullopt;
  return box;
}

// Whether the bytes from `at` to the end are the beginning of the 'free' box
// a repair writes behind the media data: its header (perhaps cut short) and
// zeros, no further than the box reaches.
bool FillerStart(const ReadOnlyFile& file, std::uint64_t at) {
  const std::uint64_t left = file.Length() - at;
  if (left < 8) {
    std::uint8_t head[8];
    if (file.Read(head, static_cast<std::size_t>(left), at) != left) return false;
    return left <= 4 || std::memcmp(head + 4, "free", static_cast<std::size_t>(left - 4)) == 0;
  }
  const std::optional<Box> box = ReadBox(file, at);
  return box && std::memcmp(box->type, "free", 4) == 0 && box->size >= left &&
         AllZero(file, at + box->header, left - box->header);
}

// Whether replacing NAME with the backup loses nothing: NAME holds only
// bytes of the backup at the place a copy or a repair puts them. Either a
// copy of the backup stopped midway (a prefix of it), or a repaired file,
// whole or cut short, whose media data is the backup's from its first byte.
// Empty when it is ours, else why not.
std::optional<std::string> NotACopy(const ReadOnlyFile& name, const ReadOnlyFile& backup) {
  if (name.Length() <= backup.Length() && SameBytes(name, 0, backup, 0, name.Length())) return std::nullopt;

  const std::vector<std::uint8_t> fileType = RepairFileTypeBox();
  std::vector<std::uint8_t> head(fileType.size());
  if (name.Read(head.data(), head.size(), 0) != head.size() || head != fileType)
    return "it is neither a copy of the backup nor a file that a repair writes";
  std::uint64_t at = fileType.size();
  for (int i = 0; i < kBoxesBeforeMediaData; ++i) {
    const std::optional<Box> box = ReadBox(name, at);
    if (!box) break;
    if (std::memcmp(box->type, "mdat", 4) == 0) {
      const std::uint64_t start = at + box->header;
      const std::uint64_t declared = box->size - box->header;
      if (declared > backup.Length()) return "its media data is longer than the backup";
      const std::uint64_t present = std::min(declared, name.Length() - start);
      if (present == 0) return "it holds no media data to compare with the backup";
      if (!SameBytes(name, start, backup, 0, present)) return "its media data differs from the backup's";
      if (start + present < name.Length() && !FillerStart(name, start + present))
        return "bytes of its own follow its media data";
      return std::nullopt;
    }
    if (box->size > name.Length() - at) break;
    at += box->size;
  }
  return "it holds no media data to compare with the backup";
}

// What lies beside the recording, with the reason for kOwnData and, for the
// states that replace or unlink a name, what the names held when checked.
struct Inspection {
  RepairOriginalState state = RepairOriginalState::kNoBackup;
  std::string reason;
  FileIdentity name, backup;
};

Inspection Inspect(const fs::path& path) {
  const fs::path backupPath = RepairBackupPath(path);
  Inspection result;
  struct stat backupInfo {}, nameInfo {};
  if (::lstat(backupPath.c_str(), &backupInfo) != 0) return result;
  if (::lstat(path.c_str(), &nameInfo) != 0) {
    result.state = errno == ENOENT ? RepairOriginalState::kNameMissing : RepairOriginalState::kOwnData;
    result.reason = "it cannot be looked at: " + RepairErrorText(errno);
    return result;
  }
  result.state = RepairOriginalState::kOwnData;
  // Only regular files are compared or given up; a link is no proof.
  if (!S_ISREG(nameInfo.st_mode)) {
    result.reason = "it is not a regular file";
    return result;
  }
  if (!S_ISREG(backupInfo.st_mode)) {
    result.reason = "the backup is not a regular file";
    return result;
  }
  result.name = IdentityOf(nameInfo);
  result.backup = IdentityOf(backupInfo);
  if (nameInfo.st_dev == backupInfo.st_dev && nameInfo.st_ino == backupInfo.st_ino) {
    result.state = RepairOriginalState::kSameFile;
    return result;
  }
  if (IsFinishedRecording(path)) {
    result.state = RepairOriginalState::kFinished;
    return result;
  }
  const ReadOnlyFile name(path), backup(backupPath);
  if (!name.Open() || !backup.Open()) {
    result.reason = "it cannot be compared with the backup";
    return result;
  }
  // What was compared is what the names hold now.
  result.name = name.Identity();
  result.backup = backup.Identity();
  if (auto why = NotACopy(name, backup)) {
    result.reason = std::move(*why);
    return result;
  }
  result.state = RepairOriginalState::kPartial;
  return result;
}

bool Unchanged(const Inspection& checked, const fs::path& path) {
  return IdentityOfName(path) == checked.name && IdentityOfName(RepairBackupPath(path)) == checked.backup;
}

std::string Quoted(const fs::path& path) { return path.string(); }

}  // namespace

RepairOriginalState CheckRepairOriginal(const fs::path& path) { return Inspect(path).state; }

bool OriginalRestorable(const fs::path& path) {
  const RepairOriginalState state = CheckRepairOriginal(path);
  return state == RepairOriginalState::kNameMissing || state == RepairOriginalState::kPartial ||
         state == RepairOriginalState::kSameFile;
}

std::string RestoreOffer(const fs::path& path) {
  const bool missing = CheckRepairOriginal(path) == RepairOriginalState::kNameMissing;
  return Quoted(path) + (missing ? " is missing" : " is not a finished recording") +
         "; the recording is kept whole as " + Quoted(RepairBackupPath(path)) +
         " (a repair was stopped): put it back with roavix-tool repair --restore " + Quoted(path);
}

RepairRestoreResult RestoreOriginal(const fs::path& path) {
  RepairRestoreResult result;
  const fs::path backup = RepairBackupPath(path);
  const Inspection checked = Inspect(path);
  int error = 0;
  switch (checked.state) {
    case RepairOriginalState::kNoBackup:
      result.message = "there is no " + Quoted(backup) + " to put back";
      return result;
    case RepairOriginalState::kFinished:
      result.message = Quoted(path) + " is a finished recording and " + Quoted(backup) +
                       " its backup; nothing was changed";
      return result;
    case RepairOriginalState::kOwnData:
      result.message = Quoted(path) + " holds data of its own beside " + Quoted(backup) + " (" + checked.reason +
                       "); nothing was changed";
      return result;
    case RepairOriginalState::kSameFile:
    case RepairOriginalState::kPartial:
      if (!Unchanged(checked, path)) {
        result.message = Quoted(path) + " or " + Quoted(backup) + " changed while it was checked; nothing was changed";
        return result;
      }
      // kSameFile: NAME was never replaced, the second name is all there is
      // to undo. kPartial: NAME holds nothing the backup does not.
      if (checked.state == RepairOriginalState::kSameFile ? ::unlink(backup.c_str()) != 0
                                                          : ::rename(backup.c_str(), path.c_str()) != 0)
        error = errno;
      break;
    case RepairOriginalState::kNameMissing:
      error = RenameNoReplace(backup, path);
      break;
  }
  if (error != 0) {
    result.message = "cannot put " + Quoted(backup) + " back: " + RepairErrorText(error);
    return result;
  }
  ::unlink(RepairTempPath(path).c_str());
  SyncFolder(path.parent_path());
  result.restored = true;
  result.message = Quoted(path) + " holds the recording as it was before the repair";
  return result;
}
