#include "app/playback/play_clock.h"

#include <algorithm>
#include <ctime>

namespace {

// A fix the clock may start from: a $GPRMC sentence with status 'A' that is
// not a copy of a neighbour.
bool ClockValid(const GpsSample& s) { return s.status == 'A' && s.isRmc == 1 && s.mark == 0; }

std::tm ToTm(const ClockTime& c) {
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  t.tm_isdst = -1;
  return t;
}

ClockTime FromTm(const std::tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// start + offset seconds, start and result in local time (daylight saving as
// the C library decides), normalised across every field.
ClockTime AddLocalSeconds(const ClockTime& start, long offset) {
  std::tm t = ToTm(start);
  const std::time_t sum = std::mktime(&t) + offset;
  std::tm out{};
  localtime_r(&sum, &out);
  return FromTm(out);
}

// start taken as UTC, plus offset seconds, in the desktop's zone.
ClockTime UtcToLocal(const ClockTime& start, long offset) {
  std::tm t = ToTm(start);
  t.tm_isdst = 0;
  const std::time_t sum = timegm(&t) + offset;
  std::tm out{};
  localtime_r(&sum, &out);
  return FromTm(out);
}

}  // namespace

GpsClockOffset ParseGpsClockOffset(const QString& text) {
  const QString value = text.trimmed();
  if (value.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0) return {true, 0};
  bool ok = false;
  const int minutes = value.toInt(&ok);
  if (!ok || minutes < -kMaxClockOffsetMinutes || minutes > kMaxClockOffsetMinutes) return {};
  return {false, minutes};
}

RecordingClock RecordingClockAt(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry,
                                const GpsClockOffset& offset) {
  if (samples && sampleCount > 0 && ClockValid(samples[0])) {
    const GpsSample& s = samples[0];
    const ClockTime start{s.date % 100 + 2000, (s.date / 100) % 100, (s.date / 10000) % 100,
                          (s.time / 10000) % 100, (s.time / 100) % 100, s.time % 100};
    if (offset.local) return {true, true, UtcToLocal(start, second)};
    return {true, true, AddLocalSeconds(start, second + offset.minutes * 60L)};
  }
  // Neither: the clock of an empty start, as the captions always had one.
  if (!entry) return {false, false, AddLocalSeconds(ClockTime{}, second)};
  const ClockTime start{entry->year, entry->month, entry->day, entry->hour, entry->minute, entry->second};
  return {true, false, AddLocalSeconds(start, second)};
}

QString ClockText(const ClockTime& c) {
  return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

QString DurationText(std::int64_t us) {
  const std::int64_t total = std::max<std::int64_t>(us, 0) / 1000000;
  const int hours = static_cast<int>(total / 3600), minutes = static_cast<int>(total / 60 % 60),
            seconds = static_cast<int>(total % 60);
  if (hours > 0) return QString::asprintf("%d:%02d:%02d", hours, minutes, seconds);
  return QString::asprintf("%d:%02d", minutes, seconds);
}

QString PlayTimeText(std::int64_t positionUs, std::int64_t durationUs, bool remaining) {
  const std::int64_t position = std::clamp<std::int64_t>(positionUs, 0, std::max<std::int64_t>(durationUs, 0));
  const QString first = remaining ? "-" + DurationText(durationUs - position) : DurationText(position);
  return first + " / " + DurationText(durationUs);
}
