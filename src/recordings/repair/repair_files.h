#pragma once
// The names a repair works with beside a recording, and the file operations
// that keep its data whole at every moment: the backup "original_" + name,
// the temporary file the repaired recording is written to, renames that never
// replace a file, and the check whether a file is a finished recording.
#include <filesystem>
#include <string>

// The backup of a recording in its own folder: "original_" + the file name.
std::filesystem::path RepairBackupPath(const std::filesystem::path& path);

// Where the repaired recording is written before it takes the recording's
// name: a hidden file in the same folder. Only an interrupted repair leaves
// it behind; the next repair or restore of the recording removes it.
std::filesystem::path RepairTempPath(const std::filesystem::path& path);

// Renames without ever replacing an existing file: 0, or the error
// (EEXIST when `to` exists).
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the folder's names durable after renames; 0 or the error.
int SyncFolder(const std::filesystem::path& folder);

// The error text of an errno value in the program's messages: lower case,
// "permission denied", "no such file or directory".
std::string RepairErrorText(int error);

// Whether the file is a finished MP4 recording: it begins with an 'ftyp' box,
// holds 'moov' and 'mdat', and its top-level boxes cover it exactly. A file
// whose writing stopped part of the way is not.
bool IsFinishedRecording(const std::filesystem::path& path);
