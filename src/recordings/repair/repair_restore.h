#pragma once
// What lies beside a recording after a repair, or after a repair that was
// stopped (a crash, a kill, a power cut), and putting the recording's data
// back under its own name.
#include <filesystem>
#include <string>

enum class RepairOriginalState {
  kNoBackup,     // no original_NAME beside NAME
  kFinished,     // NAME is a finished recording beside its backup: a repair's result
  kSameFile,     // both names are one file: a repair stopped between its renames; NAME is untouched
  kNameMissing,  // only original_NAME holds the recording
  kPartial,      // NAME holds only the backup's bytes: a copy of it stopped midway, or a repaired file
                 // (whole or cut short) whose media data is the backup's, compared byte for byte
  kOwnData,      // NAME holds data of its own, or is no regular file: neither may take the other's place
};

RepairOriginalState CheckRepairOriginal(const std::filesystem::path& path);

// True when RestoreOriginal would put the recording back: the backup exists
// and NAME is missing or not a finished recording made from it.
bool OriginalRestorable(const std::filesystem::path& path);

// The message for a recording whose data is only whole under original_NAME.
std::string RestoreOffer(const std::filesystem::path& path);

struct RepairRestoreResult {
  bool restored = false;
  std::string message;  // what was done, or why nothing was
};

// Gives the recording its data back: original_NAME becomes NAME again
// (replacing only a NAME in the state kPartial, and only while both names
// still hold the files that were compared), and the temporary file of a
// stopped repair is removed.
RepairRestoreResult RestoreOriginal(const std::filesystem::path& path);
