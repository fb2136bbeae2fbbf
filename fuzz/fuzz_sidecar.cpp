// The GPS sidecar of an AVI recording: its records and their sentences.
#include <cstdint>

#include "fuzz/fuzz_file.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString recording = FuzzFolder() + QStringLiteral("/RECORDING.AVI");
  WriteFuzzFile(QStringLiteral("RECORDING.DAT"), data, size);
  DrivingTrack track;
  track.sidecar = kSidecarFound;
  ReadSidecarTrack(track, recording);
  return 0;
}
