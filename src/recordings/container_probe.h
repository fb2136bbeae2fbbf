#pragma once
// The container probe: whether a file is a recording of a supported camera.
// It reads only the beginning of the file.
#include <QString>
#include <cstdint>
#include <cstdio>

// MP4 results.
inline constexpr int kProbeRefused = 0;
inline constexpr int kProbeFinished = 1;
inline constexpr int kProbeUnfinished = 2;

inline constexpr std::int64_t kProbeMinSize = 10 * 1024 * 1024;
inline constexpr std::int64_t kProbeMaxSize = 4LL * 1024 * 1024 * 1024;  // exclusive
inline constexpr std::int64_t kProbeMp4MaxSize = 0x30000000;  // 768 MiB
inline constexpr std::int64_t kProbeAviMaxSize = 0x28a00000;  // 650 MiB

struct ProbeOutcome {
  int result = 0;            // MP4: 0, 1 or 2; AVI: 0 or the total frame count
  std::uint8_t sidecar = 0;  // AVI: kSidecarFound when the GPS sidecar exists
  bool held = false;         // refused because another program writes the file
  bool unreadable = false;   // refused because it could not be opened at all
};

// kind is KindMp4 or KindAvi.
ProbeOutcome ProbeRecording(int kind, const QString& path);

// The sidecar of an AVI recording: its path with the last three characters
// replaced by "DAT".
QString SidecarPath(const QString& path);

// The probe's diagnostic lines go to standard output unless redirected (the
// command-line tool keeps standard output for its results).
void SetProbeDiagnostics(std::FILE* stream);
