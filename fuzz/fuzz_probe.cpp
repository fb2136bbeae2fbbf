// The container probe over one file, read as an MP4 and as an AVI recording
// (the input is the file's beginning, 0xff bytes make it a recording's size).
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_file.h"
#include "recordings/container_probe.h"
#include "recordings/recording_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetProbeDiagnostics(std::fopen("/dev/null", "w"));
    return true;
  }();
  (void)quiet;
  const QString path = WritePaddedFuzzFile(QStringLiteral("RECORDING.MP4"), data, size, kProbeMinSize);
  ProbeRecording(KindMp4, path);
  ProbeRecording(KindAvi, path);
  return 0;
}
