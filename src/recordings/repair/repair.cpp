#include "recordings/repair/repair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint64_t kRoomAlways = 4ull * 1024 * 1024 * 1024;
constexpr std::uint64_t kRoomBeyondFile = 314572800;  // 300 MiB

}  // namespace

// With 1 GiB free (1073741824 bytes) a 700 MiB file passes, as 734003200 + 314572800 is
// 1048576000; an 800 MiB file needs 1153433600 and is refused.
bool RepairHasRoom(std::uint64_t freeBytes, std::uint64_t fileSize) {
  return freeBytes >= kRoomAlways || fileSize + kRoomBeyondFile <= freeBytes;
}

bool RepairHasRoom(const std::filesystem::path& path) {
  struct statvfs drive {};
  // A bare file name has an empty parent path, which statvfs would not accept, so "." stands in
  // for it.
  if (::statvfs(path.parent_path().empty() ? "." : path.parent_path().c_str(), &drive) != 0) return true;
  // f_bavail counts blocks of f_frsize bytes that an unprivileged user may still take. It is
  // widened first so that the product is formed in 64 bits.
  const std::uint64_t freeBytes = std::uint64_t{drive.f_bavail} * drive.f_frsize;
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  // The error is tested first because file_size then gives the largest integer, and adding the
  // margin to it would wrap around.
  return error || RepairHasRoom(freeBytes, size);
}

int BuildRepairHeader(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                      std::time_t now) {
  progress.SetProgress(0);
  // Checked ahead of the scan so that an unreadable file is reported with the system's reason, not
  // as one without recording data.
  if (::access(path.c_str(), R_OK) != 0) {
    job.message = path.string() + ": " + RepairErrorText(errno);
    return 0;
  }
  if (!ScanRecording(path, job.scan, progress)) {
    // The scan returns false both for a cancel and for a file without usable data; only the cancel
    // flag tells them apart.
    job.cancelled = progress.CancelRequested();
    job.message = job.cancelled ? "cancelled" : path.string() + ": no camera recording data found";
    return 0;
  }
  if (!RepairScanUsable(job.scan)) {
    job.message = path.string() + ": too few video samples or key frames to repair";
    return 0;
  }
  if (progress.CancelRequested()) {
    job.cancelled = true;
    job.message = "cancelled";
    return 0;
  }
  job.header = BuildRepairHeaderBytes(job.scan, RepairCreationTime(now));
  // An empty header is the builder's sign that the offsets would not fit in 32 bits.
  if (job.header.empty()) {
    job.message = path.string() + ": the media data is too large for an MP4 header";
    return 0;
  }
  job.headerSpace = static_cast<std::uint32_t>(job.header.size());
  return 1;
}

namespace {

// Holds the recording open with an exclusive lock for the repair's length.
class RepairLock {
 public:
  // LOCK_NB makes a second repair fail at once with EWOULDBLOCK instead of waiting. The lock is
  // advisory: it stops only programs that also call flock.
  explicit RepairLock(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd < 0) {
      error = errno;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      error = errno;
    }
  }
  ~RepairLock() {
    // Closing the descriptor also gives up the lock.
    if (fd >= 0) ::close(fd);
  }
  RepairLock(const RepairLock&) = delete;
  RepairLock& operator=(const RepairLock&) = delete;
  int error = 0;

 private:
  const int fd;
};

// One repair of a recording at a time.
bool Locked(const RepairLock& lock, const std::filesystem::path& path, RepairJob& job) {
  if (lock.error == 0) return true;
  job.message = lock.error == EWOULDBLOCK ? path.string() + " is being repaired already"
                                          : path.string() + ": " + RepairErrorText(lock.error);
  return false;
}

// What lies beside the recording decides whether it is repaired at all.
bool ReadyToRepair(const std::filesystem::path& path, RepairJob& job) {
  switch (CheckRepairOriginal(path)) {
    // Only without a backup do the recording's own boxes decide; an unfinished one goes on to the
    // repair.
    case RepairOriginalState::kNoBackup:
      if (!IsFinishedRecording(path)) return true;
      job.message = path.string() + " is a finished recording; nothing to repair";
      return false;
    case RepairOriginalState::kFinished:
      job.message = path.string() + " is a finished recording (repaired; the damaged data is kept as " +
                    RepairBackupPath(path).string() + ")";
      return false;
    case RepairOriginalState::kSameFile:
      // A repair was stopped after it added the backup name: the recording is
      // untouched, and the second name goes.
      return ::unlink(RepairBackupPath(path).c_str()) == 0;
    case RepairOriginalState::kNameMissing:
    case RepairOriginalState::kPartial:
      job.restorable = true;
      job.message = RestoreOffer(path);
      return false;
    case RepairOriginalState::kOwnData:
      job.message = RepairBackupPath(path).string() + " already exists; nothing was changed";
      return false;
  }
  return false;
}

}  // namespace

// Sorts the samples of all three tables by offset and collects the gaps between them. Samples at
// 100 (50 bytes) and 200 (30 bytes) in a 300-byte file give the ranges {0, 100}, {150, 50} and
// {230, 70}.
std::vector<RepairSkip> RepairSkippedRanges(const RepairScan& scan) {
  std::vector<RepairSample> kept;
  for (const auto* list : {&scan.video, &scan.audio, &scan.text}) kept.insert(kept.end(), list->begin(), list->end());
  std::sort(kept.begin(), kept.end(), [](const RepairSample& a, const RepairSample& b) { return a.offset < b.offset; });
  std::vector<RepairSkip> skipped;
  std::uint64_t at = 0;
  auto skip = [&](std::uint64_t to) {
    if (to > at) skipped.push_back({at, to - at});
  };
  for (const RepairSample& s : kept) {
    skip(s.offset);
    // The maximum keeps the position from moving back when a sample ends inside an earlier one.
    at = std::max(at, s.offset + s.size);
  }
  skip(scan.fileLength);
  return skipped;
}

std::size_t RepairSamplesKept(const RepairScan& scan) {
  return scan.video.size() + scan.audio.size() + scan.text.size();
}

void RepairRecording(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                     std::time_t now) {
  job.result = 0;
  job.restorable = false;
  if (!ReadyToRepair(path, job)) return;
  const RepairLock lock(path);
  if (!Locked(lock, path, job) || !BuildRepairHeader(path, job, progress, now)) return;
  const RepairWriteResult written = WriteRepairedFile(path, job.header, job.scan.dataLength, progress);
  job.cancelled = written.cancelled;
  job.message = written.message;
  if (written.written) {
    job.backup = RepairBackupPath(path);
    job.result = kRepairDone;
  }
}

void RepairRecordingCopy(const std::filesystem::path& path, const std::filesystem::path& destination, RepairJob& job,
                         RepairProgress& progress, std::time_t now) {
  job.result = 0;
  job.restorable = false;
  if (IsFinishedRecording(path)) {
    job.message = path.string() + " is a finished recording; nothing to repair";
    return;
  }
  const RepairLock lock(path);
  if (!Locked(lock, path, job) || !BuildRepairHeader(path, job, progress, now)) return;
  const RepairWriteResult written = WriteRepairedCopy(path, destination, job.header, job.scan.dataLength, progress);
  job.cancelled = written.cancelled;
  job.message = written.message;
  if (written.written) job.result = kRepairDone;
}
