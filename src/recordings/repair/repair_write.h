#pragma once
// Writing the repaired recording: the damaged file keeps its data under the
// backup name "original_" + its name, and the new file takes its place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recordings/repair/repair_progress.h"

// The backup of a recording in its own folder: "original_" + the file name.
std::filesystem::path RepairBackupPath(const std::filesystem::path& path);

// The repaired file's length and its trailing 'free' box. The camera pads its
// files to 100, 280 or 440 MiB; when that would take more than 30 MiB of
// padding (or less than none), the file ends 9-10 MiB behind the data.
struct RepairLayout {
  std::uint64_t targetSize = 0;   // H + D + fillerSize
  std::uint32_t fillerSize = 0;   // the 'free' box after the data, at least 8 bytes
};
RepairLayout RepairLayoutFor(std::uint64_t dataLength, std::uint32_t headerSpace);

struct RepairWriteResult {
  bool written = false;
  bool cancelled = false;
  std::string message;  // why it was not written, and where the data is
};

// Renames the recording to its backup name (never replacing a file), then
// writes header + the first dataLength bytes of the backup + the filler under
// the recording's name. Progress runs from 30 to 100. On cancel, a failed
// write (a full disk, a read error) or a failed close the new file is deleted
// and the backup gets the recording's name back. At every moment the damaged
// data is whole under one of the two names.
RepairWriteResult WriteRepairedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& header,
                                    std::uint64_t dataLength, RepairProgress& progress);
