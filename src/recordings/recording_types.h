#pragma once
// The catalogue's records: one RecordingEntry per recording, its DrivingTrack
// and the track's GPS samples (one per second of the recording).
#include <QString>
#include <cstdint>
#include <vector>

// Entry flags, also the list's filter values.
inline constexpr int FlagNormal = 2;
inline constexpr int FlagReadOnly = 4;
inline constexpr int FilterAll = 127;

// Container kinds.
inline constexpr int KindMp4 = 1;
inline constexpr int KindAvi = 3;

// The sidecar flag of an AVI recording whose GPS sidecar was found.
inline constexpr std::uint8_t kSidecarFound = 2;

// One decoded $GPRMC sentence.
struct GpsSample {
  char status = 0;         // 'A' valid fix, 'V' no fix, 0 absent
  std::uint8_t isRmc = 0;  // 1 when the sentence is a $GPRMC one
  std::uint8_t mark = 0;   // 2: a copy of a neighbour, or time or date missing
  char latHemisphere = 0;  // upper-cased 'N' or 'S'
  char lngHemisphere = 0;  // upper-cased 'E' or 'W'
  std::int32_t latDegrees = 0;  // whole degrees, negative in the south
  std::int32_t latMicro = 0;    // millionths of a degree, no sign
  std::int32_t lngDegrees = 0;  // whole degrees, negative in the west
  std::int32_t lngMicro = 0;
  double speedKnots = 0;
  std::int32_t time = 0;  // hhmmss, UTC
  std::int32_t date = 0;  // ddmmyy

  bool ValidPosition() const { return status == 'A' && isRmc == 1; }
  bool operator==(const GpsSample&) const = default;
};

struct DrivingTrack {
  int videoFrames = 0;        // 0: none, the recording cannot be played
  std::uint8_t sidecar = 0;   // AVI only: kSidecarFound or 0
  int sampleCount = 0;        // may exceed samples.size() when the track was too long to read
  std::vector<GpsSample> samples;  // exactly sampleCount samples, or none
};

struct RecordingEntry {
  QString path;  // as given to AddFile, in its file-system form (platform/native_path.h)
  QString key;   // the catalogue's key: the absolute, cleaned path
  QString name;  // the file name, lower-cased, as the list shows it
  int flags = 0;  // FlagNormal or FlagReadOnly
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  DrivingTrack track;
  int kind = 0;  // KindMp4 or KindAvi
};
