// The MP4 probe: the camera's identification boxes in the file header.
#include <cstring>

#include "recordings/container_probe.h"
#include "recordings/probe_formats.h"
#include "recordings/recording_file.h"

namespace {

// Bounds the walk, whatever sizes the boxes claim.
constexpr int kMp4MaxBoxes = 10;
constexpr int kVorkMaxText = 99;
// The AMBA box holds the frame duration and timescale at these offsets.
constexpr std::uint32_t kAmbaFrameTicks = 6006, kAmbaTimescale = 180000;

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }


// Compares the text at the given offset with the accepted names. The first must match as a whole,
// the other two only as beginnings.
bool VorkAccepted(const RecordingFile& f, std::int64_t contentAt) {
  char text[kVorkMaxText + 1] = {};
  // One byte less than the buffer is asked for, which leaves room for the closing zero.
  const std::size_t n = f.ReadAt(contentAt, text, kVorkMaxText);
  text[n] = 0;  // the text ends at the first zero byte or after 99 bytes
  return std::strcmp(text, "Pelvar") == 0 || std::strncmp(text, "PELVAR", 6) == 0 ||
         std::strncmp(text, "QUON", 4) == 0;
}

}  // namespace

// Walks the boxes after ftyp until an identification box decides the answer. A box type not
// handled here, a failed read or the end of the file refuses the recording.
int ProbeMp4(const RecordingFile& f) {
  if (f.Size() > kProbeMp4MaxSize) return kProbeRefused;
  unsigned char h[16];
  if (!f.ReadExact(0, h, 8)) return kProbeRefused;
  if (!Is(h + 4, "ftyp")) {
    static const unsigned char unfinished[4] = {0, 0, 0, 2};
    return std::memcmp(h, unfinished, 4) == 0 ? kProbeUnfinished : kProbeRefused;
  }
  std::uint64_t size = BigEndian32(h);
  // A 32-bit size of 1 means that the real size is the 64-bit number after the type.
  if (size == 1) {
    if (!f.ReadExact(8, h + 8, 8)) return kProbeRefused;
    size = BigEndian64(h + 8);
  }
  // A size below 8 could not cover the box's own header; this also refuses 0.
  if (size < 8) return kProbeRefused;
  std::uint64_t pos = size;
  for (int box = 0; box < kMp4MaxBoxes; ++box) {
    if (pos >= std::uint64_t(f.Size()) || !f.ReadExact(pos, h, 8)) return kProbeRefused;
    std::uint64_t boxSize = BigEndian32(h);
    std::uint64_t header = 8;
    if (boxSize == 1) {
      if (!f.ReadExact(pos + 8, h + 8, 8)) return kProbeRefused;
      boxSize = BigEndian64(h + 8);
      header = 16;
    }
    if (boxSize < 8) return kProbeRefused;
    const unsigned char* type = h + 4;
    // Only the header is skipped, so the next box read is the first one inside the container.
    if (Is(type, "moov") || Is(type, "udta")) {
      pos += header;
    } else if (Is(type, "ftyp") || Is(type, "mvhd")) {
      pos += boxSize;
    } else if (Is(type, "AMBA")) {
      unsigned char v[8];
      if (!f.ReadExact(pos + 20, v, 8)) return kProbeRefused;
      // Both numbers must match: 180000 / 6006 is about 29.97 frames a second.
      return BigEndian32(v) == kAmbaFrameTicks && BigEndian32(v + 4) == kAmbaTimescale ? kProbeFinished
                                                                                         : kProbeRefused;
    } else if (Is(type, "VORK")) {
      return VorkAccepted(f, pos + 8) ? kProbeFinished : kProbeRefused;
    } else {
      return kProbeRefused;
    }
  }
  return kProbeRefused;
}

