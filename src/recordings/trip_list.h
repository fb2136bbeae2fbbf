#pragma once
// Trips: a camera cuts a drive into recordings of a minute or so; recordings
// that follow each other closely (the next starts within the gap of the
// previous one's end) are one trip.
//
// A recording's span comes from its name and its own header, without
// decoding: it starts at the date and time of its name (an MP4 name gives no
// year and no seconds: those come from the MP4 header's creation time when
// it names the same minute, else the year of the first GPS fix and second
// 0), and lasts the MP4 header's movie duration, or for an AVI recording its
// main header's frame count times the frame time. Without either, the GPS
// track's sample count (one per second) stands in.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "recordings/recording_types.h"

inline constexpr int kTripGapSeconds = 10;
inline constexpr int kMaxTripGapSeconds = 3600;

// The gap of the viewer and of the tool's commands: Settings/tripGapSeconds,
// whole seconds from 0 to kMaxTripGapSeconds; any other value is reported on
// stderr and the default holds.
int TripGapSetting();

// What a recording's header tells of its time; durationMs -1 when it tells
// nothing, created invalid without a creation time.
struct RecordingHeaderTimes {
  std::int64_t durationMs = -1;
  QDateTime created;
  bool unfinished = false;  // an MP4 recording without its header
};
RecordingHeaderTimes ReadRecordingHeaderTimes(const QString& path, int kind);

struct TripRecording {
  QString path;
  QDateTime start;  // the camera's wall clock, kept as UTC for arithmetic
  std::int64_t durationMs = 0;
  bool unfinished = false;
  DrivingTrack track;
  QDateTime End() const { return start.addMSecs(durationMs); }
};

// The span of a catalogue entry with its track read (entry.track).
TripRecording TripRecordingOf(const RecordingEntry& entry);

struct Trip {
  std::vector<int> recordings;  // indices into the recordings given, in time order
  QDateTime start, end;
  double distanceMetres = 0;  // along the real GPS fixes, across the joins
  double maxSpeedKmh = 0;     // of the real fixes
};

// Groups recordings (in any order) into trips. An unfinished recording has
// no known length: it belongs to no trip and ends the trip before it.
std::vector<Trip> GroupTrips(const std::vector<TripRecording>& recordings, int gapSeconds = kTripGapSeconds);

// A fix the outputs may treat as a place: a valid position in range that no
// back-fill copied.
bool RealFix(const GpsSample& s);
// Signed decimal degrees of a sample.
double FixLatitude(const GpsSample& s);
double FixLongitude(const GpsSample& s);
// Great-circle distance in metres.
double DistanceMetres(double lat1, double lng1, double lat2, double lng2);
