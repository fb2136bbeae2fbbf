#pragma once
// Repair of a recording that the camera did not finish: scan the media data,
// build an MP4 header for it and write a playable file in its place, keeping
// the damaged file under a backup name. Used by the repair dialog and by
// roavix-tool; progress and cancel go through RepairProgress.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "recordings/repair/repair_header.h"
#include "recordings/repair/repair_progress.h"
#include "recordings/repair/repair_restore.h"
#include "recordings/repair/repair_scan.h"
#include "recordings/repair/repair_write.h"

// Result value of a repair that wrote the new file.
inline constexpr int kRepairDone = 100;

// One repair's own data: the scan's lists and the header. Only the worker
// that runs the repair touches it.
struct RepairJob {
  RepairScan scan;
  std::vector<std::uint8_t> header;  // headerSpace bytes
  std::uint32_t headerSpace = 0;
  std::filesystem::path backup;      // set once the new file was written
  int result = 0;                    // kRepairDone when the new file was written
  bool cancelled = false;
  // The recording's data is whole only under its backup name (a repair was
  // stopped): RestoreOriginal puts it back.
  bool restorable = false;
  std::string message;               // why not, naming the file
};

// A range of the damaged file that no table of the repaired file refers to:
// bytes the scan passed over, and the tail behind the last kept sample.
struct RepairSkip {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const RepairSkip&) const = default;
};
// The skipped ranges of a scan, in file order, and the number of samples its
// tables keep.
std::vector<RepairSkip> RepairSkippedRanges(const RepairScan& scan);
std::size_t RepairSamplesKept(const RepairScan& scan);

// Scans the recording and builds its header (progress 0-30). 1 on success;
// 0 when the file cannot be read, nothing usable was found, the header cannot
// describe the data or the repair was cancelled. The file is not touched.
int BuildRepairHeader(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                      std::time_t now);

// Whether the drive has room for a repair before it starts: a drive with 4 GiB
// or more free always has; below that the file's size plus 300 MiB must fit.
bool RepairHasRoom(std::uint64_t freeBytes, std::uint64_t fileSize);
// The same for the drive that holds the file; true when the free space cannot
// be queried (a full disk still fails the repair safely).
bool RepairHasRoom(const std::filesystem::path& path);

// BuildRepairHeader, then WriteRepairedFile. job.result is kRepairDone when
// the repaired file was written. Before it: a finished recording is left
// alone; a recording whose data lies under its backup name because a repair
// was stopped is not repaired but offered for RestoreOriginal (restorable);
// a second name that a stopped repair added is removed. One repair of a
// recording runs at a time.
void RepairRecording(const std::filesystem::path& path, RepairJob& job, RepairProgress& progress,
                     std::time_t now = std::time(nullptr));
// The repaired recording written to destination, a new file (never replacing
// one), while the recording and its folder stay untouched: for a card that
// cannot be written to. No backup is made (job.backup stays empty).
void RepairRecordingCopy(const std::filesystem::path& path, const std::filesystem::path& destination, RepairJob& job,
                         RepairProgress& progress, std::time_t now = std::time(nullptr));
