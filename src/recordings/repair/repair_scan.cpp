// The scan walks the damaged file through a window of 10 MiB of positions
// plus a 500 KiB look-ahead. The window is read ahead by the kernel as a
// whole (one sequential read of the file, which also warms the cache for the
// copy that follows), but only the bytes the scan looks at are copied out:
// each sample's start with the reach of its header or audio-frame end search.
// Video payloads, most of the file, are jumped over.
#include "recordings/repair/repair_scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

constexpr std::uint64_t kWindowStep = 10 * 1024 * 1024;
constexpr std::uint64_t kLookAhead = 512000;
constexpr std::uint64_t kWindowSize = kWindowStep + kLookAhead;  // 10997760
// Bytes copied out at a sample start; at least the reach of the audio-frame
// end search (1000 + 6 bytes) and of a key frame's header (58 bytes).
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kSampleReach = 1024;

// Audio frames carry no length: the end is searched from byte 8 on, and an
// end that looks like another frame start counts only from byte 150 on.
constexpr std::uint64_t kAudioSearchFirst = 8;
constexpr std::uint64_t kAudioSearchNextFrame = 150;
constexpr std::uint64_t kAudioSearchLimit = 1000;
// Two pieces of one frame that was split at a false frame start are joined
// while together they stay below this size.
constexpr std::uint32_t kAudioJoinBelow = 500;

constexpr std::uint8_t kPictureKey = 0x10;
constexpr std::uint8_t kPictureMayUseB = 0x50;

// Reads up to n bytes at offset; fewer (0 at the end or on an error) ends the
// data the scan sees.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::uint8_t* to, std::size_t n)>;
// Asks for a range of the file to be read ahead; may do nothing.
using ReadAhead = std::function<void(std::uint64_t offset, std::uint64_t n)>;

bool IsAudioSecondByte(int b) {
  return b == 0x1a || b == 0x20 || b == 0x2a || b == 0x4c || b == 0x7a;
}

class Scanner {
 public:
  Scanner(std::uint64_t length, ReadAt read, ReadAhead readAhead, RepairScan& scan, RepairProgress& progress)
      : length(length), read(std::move(read)), readAhead(std::move(readAhead)), scan(scan), progress(progress) {}

  int Run();

 private:
  // Moves the window until it covers p, then makes sure the bytes from p to
  // its sample's reach are in memory; false ends the scan.
  bool Cover(std::uint64_t p);
  // Copies out kChunk bytes from q; false when the file gives nothing there.
  bool Load(std::uint64_t q);
  // The byte at a file offset, -1 past the data. Outside the copied bytes it
  // loads them (the accesses of one sample stay within kSampleReach of p).
  int Byte(std::uint64_t q) {
    if (q >= length) return -1;
    if (q < chunkStart || q - chunkStart >= filled) {
      if (!Load(q)) return -1;
    }
    return chunk[q - chunkStart];
  }
  std::uint32_t Be32(std::uint64_t q) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint32_t>(std::max(Byte(q + i), 0));
    return v;
  }
  bool Has(std::uint64_t q, std::uint64_t n) const { return q + n <= length; }
  bool VideoStartAt(std::uint64_t q) {
    return Byte(q) == 0 && Byte(q + 1) == 0 && Byte(q + 2) == 0 && Byte(q + 3) == 2;
  }
  bool TextStartAt(std::uint64_t q) {
    return Byte(q + 2) == '$' && Byte(q + 3) == 'G' && Byte(q + 4) == 'P' && Byte(q + 5) == 'R';
  }
  bool AudioFrameStartAt(std::uint64_t q);

  const std::uint64_t length;
  ReadAt read;
  ReadAhead readAhead;
  RepairScan& scan;
  RepairProgress& progress;
  std::uint64_t windowStart = 0;
  std::uint8_t chunk[kChunk];
  std::uint64_t chunkStart = 0;
  std::size_t filled = 0;
  bool readFailed = false;  // the file gave nothing where it has bytes
};

// The test for a frame start inside an audio search: the second byte alone
// is too weak there, so the third and fourth bytes must fit the encoder's
// usual frame starts as well.
bool Scanner::AudioFrameStartAt(std::uint64_t q) {
  if (Byte(q) != 0x21) return false;
  const int b1 = Byte(q + 1), b2 = Byte(q + 2), b3 = Byte(q + 3);
  if (!IsAudioSecondByte(b1) || b2 < 0 || b3 < 0) return false;
  if (b2 == 0x0f && (b3 == 0xff || b3 == 0x8f)) return true;
  switch (b1) {
    case 0x1a: return b2 == 0x14 || b2 == 0x15 || (b2 & 0x0f) != 0;
    case 0x2a: return b2 == 0x14;
    case 0x7a: return b2 == 0x14 || b2 == 0x15;
    case 0x4c: return b3 == 0xff || b2 == 0xd2 || b2 == 0xd8 || b2 == 0xd9 || b2 == 0x36 || b2 == 0xc6;
    case 0x20: return b3 == 0x20;
    default: return false;
  }
}

bool Scanner::Load(std::uint64_t q) {
  chunkStart = q;
  filled = read(q, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - q)));
  if (filled == 0) readFailed = true;
  return filled > 0;
}

bool Scanner::Cover(std::uint64_t p) {
  while (p - windowStart >= kWindowStep) {
    // The look-ahead of the old window begins the new one; read ahead what
    // is behind it.
    windowStart += kWindowStep;
    readAhead(windowStart + kLookAhead, kWindowStep);
    if (length >= 4096)
      progress.SetProgress(static_cast<int>((p / 4096) * 30 / (length / 4096)));
    if (progress.CancelRequested()) return false;
  }
  const std::uint64_t reach = std::min<std::uint64_t>(p + kSampleReach, length);
  if (p < chunkStart || reach > chunkStart + filled) return Load(p);
  return true;
}

int Scanner::Run() {
  scan = RepairScan{};
  scan.fileLength = length;
  if (length == 0) return 0;
  readAhead(0, kWindowSize);
  if (!Load(0)) return 0;

  std::uint64_t p = 0;
  std::uint64_t next = 0;       // where the next sample must begin
  int nonKey = 0;               // non-key pictures since the last key frame, times 2
  int keyCounter = 3;           // every fourth key frame, the first included, is a sync sample
  bool join = false;

  while (p < length && !progress.CancelRequested() && !readFailed) {
    if (!Cover(p)) break;
    if (VideoStartAt(p)) {
      // An access unit delimiter of length 2 opens every picture.
      if (Byte(p + 4) != 0x09 || Byte(p + 6) != 0 || Byte(p + 7) != 0) break;
      if (p != next) break;
      const int type = Byte(p + 5);
      std::uint64_t size;
      if (type == kPictureKey) {
        // The key frame's slice length sits behind a 48-byte SEI at byte 54.
        if (!Has(p, 58)) break;
        size = std::uint64_t{Be32(p + 54)} + 58;
        nonKey = 0;
      } else {
        if (type == kPictureMayUseB) scan.templateSet = kRepairSetB;
        // Byte 14 is the picture timing's removal delay: twice the count of
        // non-key pictures since the key frame.
        nonKey += 2;
        if (Byte(p + 14) != nonKey) break;
        if (!Has(p, 28)) break;
        size = std::uint64_t{Be32(p + 24)} + 28;
      }
      next = p + size;
      if (next > length) break;
      join = false;
      if (scan.video.size() < kRepairVideoLimit) {
        scan.video.push_back({p, static_cast<std::uint32_t>(size)});
        if (type == kPictureKey && ++keyCounter >= 4 && scan.sync.size() < kRepairSyncLimit) {
          scan.sync.push_back(static_cast<std::uint32_t>(scan.video.size()));
          keyCounter = 0;
        }
      }
      p = next;
    } else if (Byte(p) == 0x21 && IsAudioSecondByte(Byte(p + 1))) {
      enum class End { None, Other, NextFrame } end = End::None;
      std::uint64_t k = kAudioSearchFirst;
      for (; k < kAudioSearchLimit && !readFailed; ++k) {
        const std::uint64_t q = p + k;
        if (q >= length || VideoStartAt(q) || TextStartAt(q)) {
          end = End::Other;
          break;
        }
        if (k >= kAudioSearchNextFrame && AudioFrameStartAt(q)) {
          end = End::NextFrame;
          break;
        }
      }
      if (readFailed) break;
      if (end == End::None) {
        // No end in reach: pass over the bytes unlisted; the next sample then
        // does not start where one was expected and ends the scan.
        p += k;
        continue;
      }
      if (p != next) break;
      next = p + k;
      if (next > length) break;
      const auto size = static_cast<std::uint32_t>(k);
      if (scan.audio.size() < kRepairAudioLimit) {
        if (join && !scan.audio.empty() && scan.audio.back().size + size < kAudioJoinBelow)
          scan.audio.back().size += size;
        else
          scan.audio.push_back({p, size});
      }
      // A frame that ended at another frame's start sets the join flag (or
      // keeps it set); any other end clears it.
      join = end == End::NextFrame;
      p = next;
    } else if (TextStartAt(p)) {
      if (p != next) break;
      // A 16-bit text length, then the sentence.
      const std::uint64_t size = ((std::uint64_t{static_cast<std::uint8_t>(Byte(p))} << 8) |
                                  static_cast<std::uint8_t>(Byte(p + 1))) + 2;
      next = p + size;
      if (next > length) break;
      join = false;
      if (scan.text.size() < kRepairTextLimit) scan.text.push_back({p, static_cast<std::uint32_t>(size)});
      p = next;
    } else {
      ++p;
    }
  }

  if (progress.CancelRequested()) return 0;
  if (scan.video.empty() && scan.audio.empty() && scan.text.empty()) return 0;
  TrimScanTail(scan);
  std::uint64_t end = 0;
  for (const auto* list : {&scan.video, &scan.audio, &scan.text})
    if (!list->empty()) end = std::max(end, list->back().offset + list->back().size);
  scan.dataLength = std::min(end, length);
  return 1;
}

}  // namespace

void TrimScanTail(RepairScan& scan) {
  if (scan.video.size() <= 10) return;
  const std::uint64_t videoEnd = scan.video.back().offset + scan.video.back().size;
  scan.video.resize(scan.video.size() - 2);
  if (!scan.sync.empty() && scan.sync.back() > scan.video.size()) scan.sync.pop_back();
  for (auto* list : {&scan.audio, &scan.text}) {
    // The first entry always stays.
    std::size_t beyond = 0;
    for (std::size_t i = list->size(); i-- > 1;)
      if ((*list)[i].offset > videoEnd) ++beyond;
    list->resize(list->size() - beyond);
  }
}

int ScanRecording(const std::filesystem::path& path, RepairScan& scan, RepairProgress& progress) {
  scan = RepairScan{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end <= 0) {
    ::close(fd);
    return 0;
  }
  ReadAt read = [fd](std::uint64_t offset, std::uint8_t* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  };
  ReadAhead readAhead = [fd](std::uint64_t offset, std::uint64_t n) {
    ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(n), POSIX_FADV_WILLNEED);
  };
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  const int result = Scanner(static_cast<std::uint64_t>(end), read, readAhead, scan, progress).Run();
  ::close(fd);
  return result;
}

int ScanRecordingBytes(const std::uint8_t* data, std::size_t length, RepairScan& scan,
                       RepairProgress& progress) {
  scan = RepairScan{};
  ReadAt read = [data, length](std::uint64_t offset, std::uint8_t* to, std::size_t n) -> std::size_t {
    if (offset >= length) return 0;
    const std::size_t count = std::min<std::uint64_t>(n, length - offset);
    std::memcpy(to, data + offset, count);
    return count;
  };
  return Scanner(length, read, [](std::uint64_t, std::uint64_t) {}, scan, progress).Run();
}
