#include "recordings/repair/repair.h"

#include <sys/statvfs.h>

namespace {

constexpr std::uint64_t kRoomAlways = 4ull * 1024 * 1024 * 1024;
constexpr std::uint64_t kRoomBeyondFile = 314572800;  // 300 MiB

}  // namespace

bool RepairHasRoom(std::uint64_t freeBytes, std::uint64_t fileSize) {
  return freeBytes >= kRoomAlways || fileSize + kRoomBeyondFile <= freeBytes;
}

bool RepairHasRoom(const std::filesystem::path& path) {
  struct statvfs drive {};
  if (::statvfs(path.parent_path().empty() ? "." : path.parent_path().c_str(), &drive) != 0) return true;
  const std::uint64_t freeBytes = std::uint64_t{drive.f_bavail} * drive.f_frsize;
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(path, error);
  return error || RepairHasRoom(freeBytes, size);
}

int BuildRepairHeader(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                      std::time_t now) {
  progress.SetProgress(0);
  if (!ScanRecording(path, job.scan, progress)) {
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
  if (job.header.empty()) {
    job.message = path.string() + ": the media data is too large for an MP4 header";
    return 0;
  }
  job.headerSpace = static_cast<std::uint32_t>(job.header.size());
  return 1;
}

void RepairRecording(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                     std::time_t now) {
  job.result = 0;
  if (!BuildRepairHeader(path, job, progress, now)) return;
  const RepairWriteResult written = WriteRepairedFile(path, job.header, job.scan.dataLength, progress);
  job.cancelled = written.cancelled;
  job.message = written.message;
  if (written.written) {
    job.backup = RepairBackupPath(path);
    job.result = kRepairDone;
  }
}
