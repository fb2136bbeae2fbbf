#pragma once
// The GPS track of a recording: $GPRMC sentences from the MP4 text track or
// from an AVI recording's sidecar, one sample per second.
#include <QDate>
#include <QString>
#include <cstdint>

#include "recordings/recording_types.h"

// Tracks with this many samples or more are not read.
inline constexpr int kTrackSampleLimit = 1000;
inline constexpr std::int64_t kSidecarSizeLimit = 65540;  // exclusive

struct NmeaCoordinate {
  std::int32_t degrees = 0;
  std::int32_t micro = 0;  // millionths of a degree
};

// A field "ddmm.mmmm" (degreeDigits 2) or "dddmm.mmmm" (3).
NmeaCoordinate ParseNmeaCoordinate(const char* field, std::size_t length, int degreeDigits);

// Parses one sentence into track.samples[index] (which must exist).
// firstValid is the index of the first valid sample so far, -1 for none.
// 0 when the checksum does not match or the numbers are out of range (see
// SampleInRange; the sample then repeats the previous valid one with speed 0,
// or stays as it was), else 1.
int ParseRmcSentence(const char* text, std::size_t length, DrivingTrack& track, int index, int& firstValid);

// Whether a sample's numbers describe a place and a moment: hemispheres N/S
// and E/W or none (both given on a fix), the degrees' sign
// agreeing with them, at most 90 and 180 degrees, micro-degrees 0..999999
// (minutes below 60); a finite speed of at least 0; a time hhmmss and a date
// ddmmyy that exist (0 counts as missing, not out of range). The parser
// refuses sentences whose numbers are not in range, as it refuses a wrong
// checksum.
bool SampleInRange(const GpsSample& sample);
// hhmmss with hours 0..23, minutes and seconds 0..59.
bool GpsTimeInRange(std::int32_t time);
// The date of a ddmmyy field (years 80..99 are 1980..1999, 00..79 are
// 2000..2079); invalid for 0 and for dates that do not exist.
QDate GpsDate(std::int32_t date);

// Samples before the first valid one become copies of it with speed 0 and
// mark 2.
void BackFillTrack(DrivingTrack& track, int firstValid);

// 1 read (or the track already had samples), 0 the file cannot be opened or
// is no MP4 file, -1 the file begins like an unfinished recording.
// held: set when it could not be opened because another program writes it.
int ReadMp4Track(DrivingTrack& track, const QString& path, bool* held = nullptr);

// Always 1; reads only when the track's sidecar flag is set and it has no
// samples yet. problem, when given: why a sidecar that exists could not be
// read (it cannot be opened, is too large or cannot be read to its end),
// also when the flag is not set because the probe could not open it; empty
// when it was read or there is none.
int ReadSidecarTrack(DrivingTrack& track, const QString& path, QString* problem = nullptr);
