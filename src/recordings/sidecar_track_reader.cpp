#include <sys/stat.h>

#include <vector>

#include "platform/native_path.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"

namespace {

// "KESP" and one byte not read.
constexpr std::size_t kSidecarHeader = 5;
constexpr std::size_t kRecordMin = 23, kRecordMax = 127;

}  // namespace

int ReadSidecarTrack(DrivingTrack& track, const QString& path, QString* problem) {
  QString unused;
  QString& why = problem ? *problem : unused;
  why.clear();
  if (!track.samples.empty()) return 1;
  const QString sidecarPath = SidecarPath(path);
  RecordingFile f;
  if (track.sidecar != kSidecarFound) {
    // The probe found none it could open; a name that is there all the
    // same (even a link to nothing) is a sidecar that cannot be read.
    struct stat info {};
    if (problem && ::lstat(NativePath(sidecarPath).constData(), &info) == 0 && !f.Open(sidecarPath))
      why = S_ISLNK(info.st_mode) ? QStringLiteral("a link to a file that cannot be opened: %1").arg(f.Error())
                                  : f.Error();
    return 1;
  }
  if (!f.Open(sidecarPath)) {
    why = f.Error();
    return 1;
  }
  if (f.Size() >= kSidecarSizeLimit) {
    why = QStringLiteral("too large (%1 bytes; at most %2)").arg(f.Size()).arg(kSidecarSizeLimit - 1);
    return 1;
  }
  std::vector<char> bytes(std::size_t(f.Size()));
  const std::size_t got = f.ReadAt(0, bytes.data(), bytes.size());
  if (got < bytes.size()) {
    why = QStringLiteral("cannot be read to its end (%1 of %2 bytes)").arg(got).arg(bytes.size());
    return 1;
  }
  if (got <= kSidecarHeader) return 1;
  const char* d = bytes.data() + kSidecarHeader;
  const std::size_t n = got - kSidecarHeader;

  // A record: a length byte and that many bytes of sentence.
  int records = 0;
  for (std::size_t at = 0; n - at >= kRecordMin;) {
    const std::size_t len = static_cast<unsigned char>(d[at]);
    if (len < kRecordMin || len > kRecordMax || len > n - at - 1 || d[at + 1] != '$') break;
    ++records;
    at += 1 + len;
  }
  track.sampleCount = records;
  if (records == 0 || records >= kTrackSampleLimit) return 1;
  track.samples.assign(std::size_t(records), GpsSample{});
  int firstValid = -1;
  std::size_t at = 0;
  for (int i = 0; i < records; ++i) {
    const std::size_t len = static_cast<unsigned char>(d[at]);
    if (len > n - at - 1) break;
    ParseRmcSentence(d + at + 1, len, track, i, firstValid);
    at += 1 + len;
  }
  BackFillTrack(track, firstValid);
  return 1;
}
