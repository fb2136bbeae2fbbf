#pragma once
// Times of the recording as the viewer shows them: the play time on the bar
// ("m:ss / m:ss", hours when needed, or the time left) and the clock of a
// second of the drive, which the captions, the bar and the progress tip
// share. Widget-free.
#include <QString>
#include <cstdint>

#include "recordings/recording_types.h"

// How the GPS clock (UTC) becomes the clock shown: a fixed number of minutes
// added (the camera's 4 hours by default), or the desktop's time zone with
// its daylight saving ("local"). Setting Settings/Gps/clockOffset.
struct GpsClockOffset {
  bool local = false;
  int minutes = 240;
};
inline constexpr int kMaxClockOffsetMinutes = 24 * 60;
// "local", or whole minutes within a day either way; anything else gives
// the default.
GpsClockOffset ParseGpsClockOffset(const QString& text);

struct ClockTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The clock of whole second `second`: from sample 0's date and time through
// the offset when sample 0 is a valid fix, else from the date and time of
// the file name (the camera's own clock, no offset). valid is false when
// there is neither.
struct RecordingClock {
  bool valid = false;
  bool fromGps = false;
  ClockTime time;
};
RecordingClock RecordingClockAt(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry,
                                const GpsClockOffset& offset);

// "yyyy/mm/dd hh:mm:ss".
QString ClockText(const ClockTime& clock);
// "m:ss", or "h:mm:ss" from an hour on; negative times count as 0.
QString DurationText(std::int64_t us);
// "elapsed / total", or "-left / total" when remaining.
QString PlayTimeText(std::int64_t positionUs, std::int64_t durationUs, bool remaining);
