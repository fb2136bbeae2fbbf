// The container probe over one file, read as an MP4 and as an AVI recording,
// the AVI once without and once with a GPS sidecar beside it (the input is
// the file's beginning, 0xff bytes make it a recording's size).
#include <QFile>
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
  // A second name of the same file (rewritten in place for every input),
  // with a sidecar: its header and one record.
  static const QString withSidecar = [&path] {
    const QString link = FuzzFolder() + QStringLiteral("/SIDECAR.AVI");
    if (!QFile::link(path, link)) std::abort();
    static const std::uint8_t kSidecar[] = {'K', 'E', 'S', 'P', 0, 3, '$', 'G', 'P'};
    WriteFuzzFile(QStringLiteral("SIDECAR.DAT"), kSidecar, sizeof kSidecar);
    return link;
  }();
  ProbeRecording(KindMp4, path);
  ProbeRecording(KindAvi, path);
  ProbeRecording(KindAvi, withSidecar);
  return 0;
}
