#pragma once
// The driving data of the current second as text: the speed readout of the
// bottom bar and the control panel, and the two caption texts drawn over the
// picture of AVI recordings.
#include <QString>
#include <string>

#include "app/playback/play_clock.h"
#include "recordings/recording_types.h"

inline constexpr double kKnotsToKmh = 1.852;

struct SpeedReadout {
  QString labelText;  // "    %d" or "    ---"
  int panelValue;     // the control panel's speed value, -1 for none
};

// knots <= 0 means no speed. AVI recordings truncate km/h, every other
// recording (and none) rounds to the nearest whole number.
SpeedReadout ShowSpeed(double knots, const RecordingEntry* entry);

struct InfoTexts {
  std::u16string text1;  // brand and model, then speed and position
  std::u16string text2;  // date, then time
};

// The texts of whole second `second` of the recording; the date and time are
// RecordingClockAt's (the camera's 4 hours by default).
InfoTexts DrawInfoText(int second, const GpsSample* samples, int sampleCount, const RecordingEntry* entry,
                       const GpsClockOffset& offset = {});
