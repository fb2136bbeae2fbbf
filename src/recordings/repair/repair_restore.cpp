#include "recordings/repair/repair_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "recordings/repair/repair_files.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd >= 0) ::close(fd);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  bool Open() const { return fd >= 0; }
  // Bytes read at offset: fewer than n only at the end of the file.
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
  const int fd;
};

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct MediaData {
  std::uint64_t start = 0;   // behind the 'mdat' box header; 0 when the file ends before it
  std::uint64_t length = 0;  // as the box header gives it
};

// Where the media data of a repaired file lies. Only the 32-bit box sizes
// that a repair writes are followed.
MediaData FindMediaData(const ReadOnlyFile& file) {
  std::uint64_t at = 0;
  for (int box = 0; box < 16; ++box) {
    std::uint8_t head[8];
    if (file.Read(head, 8, at) < 8) return {};
    const std::uint32_t size = Be32(head);
    if (std::memcmp(head + 4, "mdat", 4) == 0) return {at + 8, size >= 8 ? size - 8u : 0u};
    if (size < 8) return {};
    at += size;
  }
  return {};
}

// Whether the file is what a repair of the backup began to write: an 'ftyp'
// box, then as much of the backup's data as was written (and perhaps part of
// the filler behind it).
bool PartialCopyOf(const fs::path& path, const fs::path& backup) {
  const ReadOnlyFile file(path), original(backup);
  std::uint8_t head[8];
  if (!file.Open() || !original.Open() || file.Read(head, 8, 0) < 8 || std::memcmp(head + 4, "ftyp", 4) != 0)
    return false;
  const MediaData media = FindMediaData(file);
  if (media.start == 0) return true;  // only part of the header was written: no media data in it
  std::vector<std::uint8_t> a(1 << 20), b(1 << 20);
  for (std::uint64_t at = 0; at < media.length; at += a.size()) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(a.size(), media.length - at));
    const std::size_t got = file.Read(a.data(), want, media.start + at);
    if (got == 0) return true;
    if (original.Read(b.data(), got, at) != got || std::memcmp(a.data(), b.data(), got) != 0) return false;
    if (got < want) return true;
  }
  return true;
}

std::string Quoted(const fs::path& path) { return path.string(); }

}  // namespace

RepairOriginalState CheckRepairOriginal(const fs::path& path) {
  const fs::path backup = RepairBackupPath(path);
  struct stat backupInfo {}, nameInfo {};
  if (::lstat(backup.c_str(), &backupInfo) != 0) return RepairOriginalState::kNoBackup;
  if (::stat(path.c_str(), &nameInfo) != 0)
    return errno == ENOENT ? RepairOriginalState::kNameMissing : RepairOriginalState::kOwnData;
  if (nameInfo.st_dev == backupInfo.st_dev && nameInfo.st_ino == backupInfo.st_ino)
    return RepairOriginalState::kSameFile;
  if (IsFinishedRecording(path)) return RepairOriginalState::kFinished;
  if (PartialCopyOf(path, backup)) return RepairOriginalState::kPartial;
  return RepairOriginalState::kOwnData;
}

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
  int error = 0;
  switch (CheckRepairOriginal(path)) {
    case RepairOriginalState::kNoBackup:
      result.message = "there is no " + Quoted(backup) + " to put back";
      return result;
    case RepairOriginalState::kFinished:
      result.message = Quoted(path) + " is a finished recording and " + Quoted(backup) +
                       " its backup; nothing was changed";
      return result;
    case RepairOriginalState::kOwnData:
      result.message = Quoted(path) + " holds data of its own beside " + Quoted(backup) + "; nothing was changed";
      return result;
    case RepairOriginalState::kSameFile:
      // NAME was never replaced: the second name is all there is to undo.
      if (::unlink(backup.c_str()) != 0) error = errno;
      break;
    case RepairOriginalState::kNameMissing:
      error = RenameNoReplace(backup, path);
      break;
    case RepairOriginalState::kPartial:
      // The unfinished copy gives way; the backup holds all of its data.
      if (::rename(backup.c_str(), path.c_str()) != 0) error = errno;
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
