/*
 * Walks the boxes of an MP4 file and fills a DrivingTrack with its video frame count and GPS
 * samples. The handler box of each track sets a state, which decides whether a later stsz or stco
 * box is used or passed over. The text track's chunk offsets lead to RMC sentences, which are
 * parsed in order into samples of the same index. Samples before the first fix are filled in at
 * the end.
 */
#include <cstring>
#include <initializer_list>

#include "recordings/gps_track.h"
#include "recordings/recording_file.h"

namespace {

// Handler states of the box walk.
enum Handler { kVideo = 0, kOther = 1, kText = 2, kNone = 3 };

// Accepted sentence lengths, both ends included; the upper one is also the size of the read
// buffer.
constexpr std::uint16_t kSentenceMin = 23, kSentenceMax = 255;

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

bool OneOf(const unsigned char* type, std::initializer_list<const char*> types) {
  for (const char* t : types)
    if (Is(type, t)) return true;
  return false;
}

// Boxes passed over whole.
bool Known(const unsigned char* type) {
  // A type that is neither here nor handled by the walk ends it, so boxes behind it are not
  // reached. The stsz and stco entries serve tracks whose state does not call for them.
  return OneOf(type, {"free", "junk", "mdat", "pnot", "wide", "PICT", "uuid", "udta", "TIME", "ENCY",
                      "GPSI", "GPSR", "SENS", "mvhd", "iods", "tkhd", "mdhd", "vmhd", "dinf", "smhd",
                      "stsd", "stts", "stsc", "stss", "ftyp", "edts", "FWVR", "CARN", "ctts", "gmhd",
                      "sdtp", "VORK", "MD5J", "stsz", "stco"});
}

// The text track's chunk offsets, each pointing at a 16-bit length and a
// sentence.
void ReadSentences(const RecordingFile& f, std::uint64_t box, std::uint64_t boxSize, DrivingTrack& track) {
  // A box of 24 bytes has room for two offsets at most. Once samples exist, a further text track
  // is left alone.
  if (boxSize <= 24 || !track.samples.empty()) return;
  unsigned char v[4];
  if (!f.ReadExact(box + 12, v, 4)) return;
  const std::uint32_t count = BigEndian32(v);
  // The count is kept even when it reaches the limit and no samples are made; with the top bit set
  // it becomes 0.
  track.sampleCount = int(count & 0x7fffffff);
  if (count == 0 || (count & 0x80000000u) || count >= std::uint32_t(kTrackSampleLimit)) {
    if (count & 0x80000000u) track.sampleCount = 0;
    return;
  }
  // Made at full length first, so that entries after an early stop keep their default values.
  track.samples.assign(count, GpsSample{});
  // Offsets that the box does not hold are not read.
  const std::uint64_t held = (boxSize - 16) / 4;
  // A count of 1000 in a box of 416 bytes gives (416 - 16) / 4 = 100 offsets to read.
  const std::uint32_t offsets = std::uint32_t(std::min<std::uint64_t>(count, held));
  int firstValid = -1;
  char sentence[kSentenceMax];
  for (std::uint32_t i = 0; i < offsets; ++i) {
    if (!f.ReadExact(box + 16 + 4ull * i, v, 4)) break;
    const std::uint32_t at = BigEndian32(v);
    unsigned char len[2];
    if (!f.ReadExact(at, len, 2)) break;
    const std::uint16_t n = std::uint16_t((len[0] << 8) | len[1]);
    // Tested before the read, because the sentence buffer holds kSentenceMax bytes.
    if (n > kSentenceMax || n < kSentenceMin) break;
    if (!f.ReadExact(at + 2, sentence, n) || sentence[0] != '$') break;
    // The result is not needed: a refused sentence does not stop the ones after it.
    ParseRmcSentence(sentence, n, track, int(i), firstValid);
  }
  BackFillTrack(track, firstValid);
}

}  // namespace

// Gives 0 when the file cannot be opened or does not start as an MP4, -1 for an unfinished
// recording, and 1 otherwise, even if the walk stops early. A caller must therefore look at the
// track itself to see what was found.
int ReadMp4Track(DrivingTrack& track, const QString& path, bool* held) {
  if (held) *held = false;
  RecordingFile f;
  if (!f.Open(path)) {
    if (held) *held = f.Held();
    return 0;
  }
  unsigned char h[16];
  if (!f.ReadExact(0, h, 8)) return 0;
  if (!Is(h + 4, "ftyp")) {
    static const unsigned char unfinished[4] = {0, 0, 0, 2};
    return std::memcmp(h, unfinished, 4) == 0 ? -1 : 0;
  }
  // A track that already has samples is not read again.
  if (!track.samples.empty()) return 1;

  std::uint64_t size = BigEndian32(h);
  if (size == 1) {
    if (!f.ReadExact(8, h + 8, 8)) return 1;
    size = BigEndian64(h + 8);
  }
  if (size < 8) return 1;
  const std::uint64_t end = std::uint64_t(f.Size());
  int state = kNone;
  // Every step moves forward by at least 8 bytes, so the walk ends.
  for (std::uint64_t pos = size, next = 0; pos < end; pos = next) {
    if (!f.ReadExact(pos, h, 8)) break;
    std::uint64_t boxSize = BigEndian32(h);
    std::uint64_t header = 8;
    if (boxSize == 1) {
      if (!f.ReadExact(pos + 8, h + 8, 8)) break;
      boxSize = BigEndian64(h + 8);
      header = 16;
    }
    if (boxSize < 8) break;
    const unsigned char* type = h + 4;
    if (OneOf(type, {"moov", "mdia", "minf", "stbl", "udat"})) {
      next = pos + header;
    } else if (Is(type, "trak")) {
      // Forgets the previous track's handler until this track's own hdlr box is met.
      state = kNone;
      next = pos + header;
    } else if (Is(type, "hdlr")) {
      unsigned char v[8];
      if (!f.ReadExact(pos + 12, v, 4)) break;
      // Only a media handler sets the state: MP4 has zeros here and QuickTime has "mhlr".
      // QuickTime's data handler, "dhlr", must not replace the state before stbl is reached.
      if (v[0] == 0 || Is(v, "mhlr")) {
        if (!f.ReadExact(pos + 16, v + 4, 4)) break;
        state = Is(v + 4, "vide") ? kVideo : Is(v + 4, "text") ? kText : kOther;
      }
      next = pos + boxSize;
    } else if (Is(type, "stsz") && state == kVideo) {
      unsigned char v[4];
      if (!f.ReadExact(pos + 16, v, 4)) break;
      // A count beyond what an int holds is no count of frames.
      const std::uint32_t frames = BigEndian32(v);
      track.videoFrames = frames > 0x7fffffff ? 0 : int(frames);
      next = pos + boxSize;
    } else if (Is(type, "stco") && state == kText) {
      ReadSentences(f, pos, boxSize, track);
      next = pos + boxSize;
    } else if (Known(type)) {
      next = pos + boxSize;
    } else {
      break;
    }
    if (next <= pos) break;  // wrapped around: a lying 64-bit size
  }
  return 1;
}
