#pragma once
// The driving data of the current second as text: the speed readout of the
// bottom bar and the control panel, and the two caption texts drawn over the
// picture of AVI recordings.
#include <QString>
#include <string>

#include "app/playback/play_clock.h"
#include "recordings/recording_types.h"

inline constexpr double kKnotsToKmh = 1.852;
inline constexpr double kKnotsToMph = 1852.0 / 1609.344;

// The unit of every speed the viewer shows (exports keep SI units).
enum class SpeedUnit { Kmh, Mph };
double KnotsIn(SpeedUnit unit, double knots);

struct SpeedReadout {
  QString labelText;  // "    %d" or "    ---"
  int panelValue;     // the control panel's speed value, -1 for none
};

// knots <= 0 means no speed. AVI recordings truncate the speed, every other
// recording (and none) rounds to the nearest whole number.
SpeedReadout ShowSpeed(double knots, const RecordingEntry* entry, SpeedUnit unit = SpeedUnit::Kmh);

struct InfoTexts {
  std::u16string text1;  // brand and model, then speed and position
  std::u16string text2;  // date, then time
};

// The texts of whole second `second` of the recording; the date and time are
// RecordingClockAt's (the camera's 4 hours by default).
// In mph the speed and position line reads "Mph" where it reads "Km/h".
InfoTexts DrawInfoText(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry,
                       const GpsClockOffset& offset = {}, SpeedUnit unit = SpeedUnit::Kmh);
