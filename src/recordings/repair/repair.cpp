#include "recordings/repair/repair.h"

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
