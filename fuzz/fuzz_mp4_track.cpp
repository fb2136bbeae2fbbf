// The GPS text track of an MP4 recording: the box walk down to the text
// samples and every sentence in them.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "recordings/gps_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = WriteFuzzFile(QStringLiteral("RECORDING.MP4"), data, size);
  DrivingTrack track;
  ReadMp4Track(track, path);
  return 0;
}
