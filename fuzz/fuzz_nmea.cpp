// One $GPRMC sentence parsed into a track of three samples, in the middle
// and after a valid one, then the back-fill.
#include <cstdint>

#include "recordings/gps_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  DrivingTrack track;
  track.sampleCount = 3;
  track.samples.assign(3, GpsSample{});
  int firstValid = -1;
  ParseRmcSentence(text, size, track, 1, firstValid);
  ParseRmcSentence(text, size, track, 2, firstValid);
  BackFillTrack(track, firstValid);
  for (const GpsSample& sample : track.samples) {
    SampleInRange(sample);
    GpsDate(sample.date);
  }
  ParseNmeaCoordinate(text, size, 2);
  ParseNmeaCoordinate(text, size, 3);
  return 0;
}
