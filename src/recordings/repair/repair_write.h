#pragma once
// Writing the repaired recording: the new file is written beside the damaged
// one under a temporary name, then the damaged file takes the backup name
// "original_" + its name and the new file takes its place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recordings/repair/repair_files.h"
#include "recordings/repair/repair_progress.h"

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

// Writes header + the first dataLength bytes of the recording + the filler to
// the temporary file and makes it durable (progress 30 to 100); a cancel, a
// failed write (a full disk, a read error) or a failed close deletes it and
// leaves the recording alone. Then gives the recording the backup name,
// never replacing a file, and the new file the recording's name. Where the
// filesystem has hard links, the backup name is added first and the new file
// then replaces the name in one step, so that at every moment the name holds
// either the untouched recording or the whole repaired file; elsewhere the
// name is missing for the moment between two renames.
RepairWriteResult WriteRepairedFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& header,
                                    std::uint64_t dataLength, RepairProgress& progress);

// The same repaired file written to destination (a new file, never replacing
// one) while the recording stays as it is: for a recording on a card that
// cannot be written to.
RepairWriteResult WriteRepairedCopy(const std::filesystem::path& path, const std::filesystem::path& destination,
                                    const std::vector<std::uint8_t>& header, std::uint64_t dataLength,
                                    RepairProgress& progress);
