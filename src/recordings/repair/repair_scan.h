#pragma once
// The scan of an unfinished camera recording: a gapless run of video, audio
// and GPS text samples from offset 0, without any MP4 box around them.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "recordings/repair/repair_progress.h"

struct RepairSample {
  std::uint64_t offset = 0;  // in the damaged file
  std::uint32_t size = 0;
  bool operator==(const RepairSample&) const = default;
};

// Limits of the sample lists; samples past a limit are scanned, not listed.
inline constexpr std::size_t kRepairVideoLimit = 15000;
inline constexpr std::size_t kRepairSyncLimit = 1000;
inline constexpr std::size_t kRepairAudioLimit = 20000;
inline constexpr std::size_t kRepairTextLimit = 1000;

// Header sets: 0 = timescale 180000 (B pictures), 2 = timescale 30000.
inline constexpr int kRepairSetB = 0;
inline constexpr int kRepairSetPlain = 2;

// What the scan found. One per repair; only the repair's worker touches it.
struct RepairScan {
  std::vector<RepairSample> video;   // file order
  std::vector<std::uint32_t> sync;   // 1-based numbers of video samples
  std::vector<RepairSample> audio;
  std::vector<RepairSample> text;
  int templateSet = kRepairSetPlain;
  std::uint64_t fileLength = 0;
  std::uint64_t dataLength = 0;      // D: bytes that go into 'mdat'
};

// Scans the file from its first byte. 1 when samples were found (the lists,
// trimmed by TrimScanTail, and the data length are set), 0 when the file
// cannot be read, holds nothing recognisable or the scan was cancelled.
int ScanRecording(const std::filesystem::path& path, RepairScan& scan, RepairProgress& progress);

// Scans bytes held in memory, as ScanRecording does a file (for tests and
// callers that already hold the data).
int ScanRecordingBytes(const std::uint8_t* data, std::size_t length, RepairScan& scan,
                       RepairProgress& progress);

// Drops the last two video samples (the camera may not have finished them)
// and the audio and text samples behind the last video sample's end; only
// when more than 10 video samples are listed.
void TrimScanTail(RepairScan& scan);
