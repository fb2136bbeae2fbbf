#include "recordings/container_probe.h"

#include <atomic>
#include <cstring>

#include "recordings/recording_file.h"
#include "recordings/recording_types.h"

namespace {

std::atomic<std::FILE*> diagnostics{nullptr};

void Diagnostic(const char* text) {
  std::FILE* out = diagnostics.load();
  std::fputs(text, out ? out : stdout);
}

constexpr int kMp4MaxBoxes = 10;
constexpr int kVorkMaxText = 99;
// The AMBA box holds the frame duration and timescale at these offsets.
constexpr std::uint32_t kAmbaFrameTicks = 6006, kAmbaTimescale = 180000;
constexpr std::uint32_t kAviChunkLimit = 1000000;

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

bool VorkAccepted(const RecordingFile& f, std::int64_t contentAt) {
  char text[kVorkMaxText + 1] = {};
  const std::size_t n = f.ReadAt(contentAt, text, kVorkMaxText);
  text[n] = 0;  // the text ends at the first zero byte or after 99 bytes
  return std::strcmp(text, "Pelvar") == 0 || std::strncmp(text, "PELVAR", 6) == 0 ||
         std::strncmp(text, "QUON", 4) == 0;
}

int ProbeMp4(const RecordingFile& f) {
  if (f.Size() > kProbeMp4MaxSize) return kProbeRefused;
  unsigned char h[16];
  if (!f.ReadExact(0, h, 8)) return kProbeRefused;
  if (!Is(h + 4, "ftyp")) {
    static const unsigned char unfinished[4] = {0, 0, 0, 2};
    return std::memcmp(h, unfinished, 4) == 0 ? kProbeUnfinished : kProbeRefused;
  }
  std::uint64_t size = BigEndian32(h);
  if (size == 1) {
    if (!f.ReadExact(8, h + 8, 8)) return kProbeRefused;
    size = BigEndian64(h + 8);
  }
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
    if (Is(type, "moov") || Is(type, "udta")) {
      pos += header;
    } else if (Is(type, "ftyp") || Is(type, "mvhd")) {
      pos += boxSize;
    } else if (Is(type, "AMBA")) {
      unsigned char v[8];
      if (!f.ReadExact(pos + 20, v, 8)) return kProbeRefused;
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

int ProbeAvi(const RecordingFile& f, const QString& path, std::uint8_t* sidecar) {
  if (f.Size() > kProbeAviMaxSize) return 0;
  unsigned char h[12];
  if (!f.ReadExact(0, h, 12) || !Is(h, "RIFF") || !Is(h + 8, "AVI ")) return 0;

  RecordingFile side;
  if (side.Open(SidecarPath(path))) {
    unsigned char magic[4];
    if (!side.ReadExact(0, magic, 4) || !Is(magic, "KESP")) return 0;
    *sidecar = kSidecarFound;
  } else {
    *sidecar = 0;
  }

  if (LittleEndian32(h + 4) == 0) return 0;
  std::uint32_t totalFrames = 0, width = 0, height = 0;
  int streams = 0;
  bool h264 = false;
  const std::uint64_t end = std::uint64_t(f.Size());
  std::uint64_t pos = 12;
  while (pos < end) {
    unsigned char c[8];
    if (!f.ReadExact(pos, c, 8)) break;
    const std::uint32_t size = LittleEndian32(c + 4);
    if (Is(c, "LIST")) {
      unsigned char listType[4];
      if (!f.ReadExact(pos + 8, listType, 4) || Is(listType, "movi")) break;
      pos += 12;  // the list's first child
    } else if (Is(c, "avih")) {
      unsigned char v[40];
      if (!f.ReadExact(pos + 8, v, 40)) break;
      totalFrames = LittleEndian32(v + 16);
      width = LittleEndian32(v + 32);
      height = LittleEndian32(v + 36);
      pos += 8 + std::max<std::uint64_t>(size, 40);
    } else if (Is(c, "strh")) {
      unsigned char v[8];
      if (!f.ReadExact(pos + 8, v, 8)) break;
      pos += 8 + std::max<std::uint64_t>(size, 8);
      if (Is(v, "pads")) continue;
      ++streams;
      if (Is(v, "vids")) {
        if (Is(v + 4, "H264")) h264 = true;
      } else if (!Is(v, "auds") && !Is(v, "dats") && !Is(v, "txts")) {
        char line[64];
        std::snprintf(line, sizeof line, "unknow stream type %X \r\n", LittleEndian32(v));
        Diagnostic(line);
      }
    } else {
      if (size > kAviChunkLimit) {
        Diagnostic("Something went wrong during header parsing, I will ignore it and try to continue anyway.\n");
        break;
      }
      pos += 8 + std::uint64_t(size) + (size & 1);
    }
  }
  if (streams > 0 && h264 && width == 1920 && height == 1080 && totalFrames <= 0x7fffffff)
    return int(totalFrames);
  return 0;
}

}  // namespace

QString SidecarPath(const QString& path) { return path.left(path.size() - 3) + "DAT"; }

void SetProbeDiagnostics(std::FILE* stream) { diagnostics.store(stream); }

ProbeOutcome ProbeRecording(int kind, const QString& path) {
  ProbeOutcome out;
  RecordingFile f;
  if (!f.Open(path)) {
    out.held = f.Held();
    return out;
  }
  if (f.Size() < kProbeMinSize || f.Size() >= kProbeMaxSize) return out;
  if (kind == KindMp4) out.result = ProbeMp4(f);
  else if (kind == KindAvi) out.result = ProbeAvi(f, path, &out.sidecar);
  return out;
}
