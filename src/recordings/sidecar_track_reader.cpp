/*
 * Fills a track's samples from the recording's sidecar file in two passes: the first counts the
 * length-prefixed records, the second parses each into the sample list sized in between.
 */
#include <vector>

#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"

namespace {

// "KESP" and one byte not read.
constexpr std::size_t kSidecarHeader = 5;
constexpr std::size_t kRecordMin = 23, kRecordMax = 127;

}  // namespace

// Returns 1 on every path, so the outcome shows only in the track.
int ReadSidecarTrack(DrivingTrack& track, const QString& path) {
  if (track.sidecar != kSidecarFound || !track.samples.empty()) return 1;
  RecordingFile f;
  if (!f.Open(SidecarPath(path)) || f.Size() >= kSidecarSizeLimit) return 1;
  std::vector<char> bytes(std::size_t(f.Size()));
  const std::size_t got = f.ReadAt(0, bytes.data(), bytes.size());
  if (got <= kSidecarHeader) return 1;
  const char* d = bytes.data() + kSidecarHeader;
  const std::size_t n = got - kSidecarHeader;

  // A record: a length byte and that many bytes of sentence.
  int records = 0;
  // A malformed record ends the count, and those before it are kept. The length check keeps at
  // within n: with 24 bytes left a length of 23 just fits, while 24 stops the loop.
  for (std::size_t at = 0; n - at >= kRecordMin;) {
    const std::size_t len = static_cast<unsigned char>(d[at]);
    if (len < kRecordMin || len > kRecordMax || len > n - at - 1 || d[at + 1] != '$') break;
    ++records;
    at += 1 + len;
  }
  // Stored even when the count is zero or too high and no samples follow.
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
