// The AVI probe: H.264 video at 1920 x 1080, the total frame count of the
// main header, and the GPS sidecar.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "recordings/container_probe.h"
#include "recordings/probe_formats.h"
#include "recordings/recording_file.h"
#include "recordings/recording_types.h"

namespace {

// Largest size accepted for a chunk that the walk has no case for. A larger claim ends the walk,
// but the values gathered up to then still decide the result.
constexpr std::uint32_t kAviChunkLimit = 1000000;

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

}  // namespace

// Reads the header chunks in file order and judges them once at the end. Each break leads to that
// final test, so a file cut short after its avih and strh chunks can still pass.
int ProbeAvi(const RecordingFile& f, const QString& path, std::uint8_t* sidecar) {
  if (f.Size() > kProbeAviMaxSize) return 0;
  unsigned char h[12];
  if (!f.ReadExact(0, h, 12) || !Is(h, "RIFF") || !Is(h + 8, "AVI ")) return 0;

  RecordingFile side;
  if (side.Open(SidecarPath(path))) {
    unsigned char magic[4];
    // A sidecar that opens without these four bytes refuses the whole recording, whereas one that
    // does not open merely leaves *sidecar at 0.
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
    // Eight zero bytes are no chunk but the zeros of a damaged or unwritten
    // file: walking them eight bytes at a time would read all of it.
    static const unsigned char kNoChunk[8] = {};
    if (std::memcmp(c, kNoChunk, 8) == 0) break;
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
      // A size field below 40 still moves past the bytes just parsed: size 0 advances 48, size 56
      // advances 64.
      pos += 8 + std::max<std::uint64_t>(size, 40);
    } else if (Is(c, "strh")) {
      unsigned char v[8];
      if (!f.ReadExact(pos + 8, v, 8)) break;
      pos += 8 + std::max<std::uint64_t>(size, 8);
      // Padding streams are left out of the stream count.
      if (Is(v, "pads")) continue;
      ++streams;
      if (Is(v, "vids")) {
        if (Is(v + 4, "H264")) h264 = true;
      } else if (!Is(v, "auds") && !Is(v, "dats") && !Is(v, "txts")) {
        char line[64];
        std::snprintf(line, sizeof line, "unknow stream type %X \r\n", LittleEndian32(v));
        ProbeDiagnostic(line);
      }
    } else {
      if (size > kAviChunkLimit) {
        ProbeDiagnostic("Something went wrong during header parsing, I will ignore it and try to continue anyway.\n");
        break;
      }
      // Chunks start at even offsets, so an odd size is followed by one pad byte: size 5 advances
      // 8 + 5 + 1 = 14. The 64-bit sum cannot wrap.
      pos += 8 + std::uint64_t(size) + (size & 1);
    }
  }
  // The last condition keeps the conversion to int from going negative. A total of 0 frames
  // returns 0, which callers take as a refusal.
  if (streams > 0 && h264 && width == 1920 && height == 1080 && totalFrames <= 0x7fffffff)
    return int(totalFrames);
  return 0;
}

