#include "app/playback/info_text.h"

namespace {

const char* const kModelName = "KESP";
const char* const kNoDataLine = "000km/h N00.000000 E000.000000";
const char* const kNoDataLineMph = "000mph N00.000000 E000.000000";

// A fix the caption may use: a $GPRMC sentence with status 'A' that is not a
// copy of a neighbour.
bool CaptionValid(const GpsSample& s) { return s.status == 'A' && s.isRmc == 1 && s.mark == 0; }

std::u16string Wide(const QString& text) { return text.toStdU16String(); }

}  // namespace

double KnotsIn(SpeedUnit unit, double knots) { return knots * (unit == SpeedUnit::Mph ? kKnotsToMph : kKnotsToKmh); }

SpeedReadout ShowSpeed(double knots, const RecordingEntry* entry, SpeedUnit unit) {
  if (knots <= 0) return {QStringLiteral("    ---"), -1};
  const double speed = KnotsIn(unit, knots);
  const int value = entry && entry->kind == KindAvi ? static_cast<int>(speed) : static_cast<int>(speed + 0.5);
  return {QString::asprintf("    %d", value), value};
}

InfoTexts DrawInfoText(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry,
                        const GpsClockOffset& offset, SpeedUnit unit) {
  const bool haveSamples = samples && sampleCount > 0;
  const bool mph = unit == SpeedUnit::Mph;

  QString position = QString::fromLatin1(mph ? kNoDataLineMph : kNoDataLine);
  if (haveSamples && second >= 0 && second < sampleCount && CaptionValid(samples[second])) {
    const GpsSample& s = samples[second];
    int speed = static_cast<int>(KnotsIn(unit, s.speedKnots));
    if (speed < 0) speed = 0;
    position = QString::asprintf("%03d %s %c%03d.%06d %c%03d.%06d", speed, mph ? "Mph" : "Km/h", s.latHemisphere,
                                 s.latDegrees, s.latMicro, s.lngHemisphere, s.lngDegrees, s.lngMicro);
  }

  const ClockTime now = RecordingClockAt(second, samples, sampleCount, entry, offset).time;

  const QString caption = QString::asprintf("ORVANTE(%s)\r\n", kModelName);
  const QString dateLine = QString::asprintf("%04d/%02d/%02d\r\n", now.year, now.month, now.day);
  const QString timeLine = QString::asprintf("    %02d:%02d:%02d", now.hour, now.minute, now.second);
  return {Wide(caption + position), Wide(dateLine + timeLine)};
}
