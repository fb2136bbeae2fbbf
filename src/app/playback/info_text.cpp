/*
 * Turns GPS samples and a recording's entry into display text, keeping no state between calls.
 * ShowSpeed formats the speed alone. DrawInfoText takes speed and position from the sample of the
 * requested second, but the clock from sample 0 or the entry plus the elapsed seconds, so the time
 * runs on while a second without a valid fix shows the no-data line.
 */
#include "app/playback/info_text.h"

#include <ctime>

namespace {

const char* const kModelName = "KESP";
const char* const kNoDataLine = "000km/h N00.000000 E000.000000";

// A fix the caption may use: a $GPRMC sentence with status 'A' that is not a
// copy of a neighbour.
bool CaptionValid(const GpsSample& s) { return s.status == 'A' && s.isRmc == 1 && s.mark == 0; }

std::u16string Wide(const QString& text) { return text.toStdU16String(); }

struct WallClock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// start + offset seconds, normalised across minutes, hours, days, months and
// years in local time.
WallClock AddSeconds(const WallClock& start, long offset) {
  std::tm t{};
  t.tm_year = start.year - 1900;
  t.tm_mon = start.month - 1;
  t.tm_mday = start.day;
  t.tm_hour = start.hour;
  t.tm_min = start.minute;
  t.tm_sec = start.second;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  // Adding to the time_t leaves the carrying to localtime_r: 2023/12/31 23:59:50 plus 20 becomes
  // 2024/01/01 00:00:10.
  const std::time_t sum = std::mktime(&t) + offset;
  std::tm out{};
  localtime_r(&sum, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

}  // namespace

SpeedReadout ShowSpeed(double knots, const RecordingEntry* entry) {
  if (knots <= 0) return {QStringLiteral("    ---"), -1};
  const double kmh = knots * kKnotsToKmh;
  // 10 knots are 18.52 km/h: an AVI recording shows 18, another one 19.
  const int value = entry && entry->kind == KindAvi ? static_cast<int>(kmh) : static_cast<int>(kmh + 0.5);
  return {QString::asprintf("    %d", value), value};
}

InfoTexts DrawInfoText(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry) {
  const bool haveSamples = samples && sampleCount > 0;

  QString position = QString::fromLatin1(kNoDataLine);
  // The range checks must come before CaptionValid, which reads the sample.
  if (haveSamples && second >= 0 && second < sampleCount && CaptionValid(samples[second])) {
    const GpsSample& s = samples[second];
    // The caption truncates for every kind of recording, so 10 knots give 018 here even where
    // ShowSpeed rounds to 19.
    int kmh = static_cast<int>(s.speedKnots * kKnotsToKmh);
    if (kmh < 0) kmh = 0;
    // The zero padding to six digits keeps the fraction's value: a latMicro of 45 must print as
    // .000045, not .45.
    position = QString::asprintf("%03d Km/h %c%03d.%06d %c%03d.%06d", kmh, s.latHemisphere, s.latDegrees,
                                 s.latMicro, s.lngHemisphere, s.lngDegrees, s.lngMicro);
  }

  WallClock start;
  long offset = second;
  if (haveSamples && CaptionValid(samples[0])) {
    const GpsSample& s = samples[0];
    // The date is packed as ddmmyy and the time as hhmmss: 150324 gives 2024, 3, 15, and 83005
    // gives 8, 30, 5.
    start = {s.date % 100 + 2000, (s.date / 100) % 100, (s.date / 10000) % 100,
             (s.time / 10000) % 100, (s.time / 100) % 100, s.time % 100};
    // Only the GPS clock is shifted, not the entry's. A fix at 20:00:00 shows 00:00:00 of the next
    // day at second 0.
    offset += kGpsTimeOffsetSeconds;
  } else if (entry) {
    start = {entry->year, entry->month, entry->day, entry->hour, entry->minute, entry->second};
  }
  const WallClock now = AddSeconds(start, offset);

  const QString caption = QString::asprintf("ORVANTE(%s)\r\n", kModelName);
  const QString dateLine = QString::asprintf("%04d/%02d/%02d\r\n", now.year, now.month, now.day);
  const QString timeLine = QString::asprintf("    %02d:%02d:%02d", now.hour, now.minute, now.second);
  return {Wide(caption + position), Wide(dateLine + timeLine)};
}
