/*
 * Builds a complete GIF in memory: header, global colour table, optional loop block, then the
 * frames with their palette indices packed by LZW. For a frame, CompressIndices turns the indices
 * into codes and passes each code through two helpers in turn: CodeWriter packs it at the current
 * width, then CodeWidth moves the width on as a decoder would. The order matters, because a code
 * may only change the width of the codes after it.
 */
#include "gif_writer.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kMaxCode = 4095;  // 12-bit codes

// GIF stores 16-bit values low byte first: 300 goes out as 0x2C 0x01. Higher bits are dropped.
void PutU16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Packs codes least significant bit first and cuts them into sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(QByteArray& out) : out(out) {}
  void Put(int code, int size) {
    // At most 7 bits are left over from the last call, so even a 12-bit code fills no more than 19
    // of the 32 bits.
    bits |= static_cast<std::uint32_t>(code) << bitCount;
    bitCount += size;
    while (bitCount >= 8) {
      PutByte(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
      bitCount -= 8;
    }
  }
  // Pads the last byte with zero bits, sends the unfinished sub-block and closes the data with an
  // empty one. Call it once, after the stop code.
  void Finish() {
    if (bitCount > 0) PutByte(static_cast<std::uint8_t>(bits & 0xFF));
    if (!block.isEmpty()) FlushBlock();
    out.append('\0');
  }

 private:
  void PutByte(std::uint8_t b) {
    block.append(static_cast<char>(b));
    if (block.size() == 255) FlushBlock();
  }
  void FlushBlock() {
    out.append(static_cast<char>(block.size()));
    out.append(block);
    block.clear();
  }
  QByteArray& out;
  QByteArray block;
  std::uint32_t bits = 0;
  int bitCount = 0;
};

// The code width follows the reader's table, which lags one entry behind
// the writer's: every code is written at the width the reader will read it.
class CodeWidth {
 public:
  explicit CodeWidth(int minCodeSize) : minCodeSize(minCodeSize), size(minCodeSize + 1) {}
  int Size() const { return size; }
  void Wrote(int code) {
    if (code == 1 << minCodeSize) {
      size = minCodeSize + 1;
      readerNext = (1 << minCodeSize) + 2;
      firstAfterClear = true;
    } else if (firstAfterClear) {
      firstAfterClear = false;
    } else if (readerNext <= kMaxCode) {
      ++readerNext;
      // With minCodeSize 2 the reader's next entry starts at 6. The second and third codes after
      // the clear take it to 8, so the fourth is written with 4 bits instead of 3.
      if (readerNext == (1 << size) && size < 12) ++size;
    }
  }

 private:
  int minCodeSize;
  int size;
  int readerNext = 0;
  bool firstAfterClear = true;
};

// Each index has to be below 1 << minCodeSize, since the next two values are the clear and stop
// codes.
void CompressIndices(QByteArray& out, const std::vector<std::uint8_t>& indices, int minCodeSize) {
  out.append(static_cast<char>(minCodeSize));
  CodeWriter writer(out);
  CodeWidth width(minCodeSize);
  auto put = [&](int code) {
    writer.Put(code, width.Size());
    width.Wrote(code);
  };
  const int clear = 1 << minCodeSize, stop = clear + 1;
  std::unordered_map<std::uint32_t, int> table;
  int last = stop;  // the last code given out
  put(clear);
  if (!indices.empty()) {
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const int k = indices[i];
      const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | static_cast<std::uint32_t>(k);
      auto it = table.find(key);
      if (it != table.end()) {
        prefix = it->second;
        continue;
      }
      put(prefix);
      // Once code 4095 is given out, a clear makes both sides start with a fresh table. The pixel
      // k isn't lost, as it begins the next prefix.
      if (last < kMaxCode) {
        table.emplace(key, ++last);
      } else {
        put(clear);
        table.clear();
        last = stop;
      }
      prefix = k;
    }
    put(prefix);
  }
  put(stop);
  writer.Finish();
}

}  // namespace

QByteArray WriteGif(int width, int height, const QList<QRgb>& palette,
                    const std::vector<GifFrameData>& frames, int loopCount) {
  int depth = 1;
  while ((1 << depth) < palette.size() && depth < 8) ++depth;
  QByteArray out("GIF89a");
  PutU16(out, width);
  PutU16(out, height);
  out.append(static_cast<char>(0x80 | ((depth - 1) << 4) | (depth - 1)));  // global table
  out.append('\0');  // background colour index
  out.append('\0');  // pixel aspect
  // The table's length must be a power of two: 5 colours give depth 3, flags 0xA2 and three black
  // fillers.
  for (int i = 0; i < (1 << depth); ++i) {
    const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  if (loopCount >= 0) {
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutU16(out, loopCount);
    out.append('\0');
  }
  for (const GifFrameData& frame : frames) {
    if (frame.delay >= 0) {
      out.append("\x21\xF9\x04", 3);
      const int flags = ((frame.disposal & 7) << 2) | (frame.transparentIndex >= 0 ? 1 : 0);
      out.append(static_cast<char>(flags));
      PutU16(out, frame.delay);
      out.append(static_cast<char>(std::max(frame.transparentIndex, 0)));
      out.append('\0');
    }
    out.append(',');
    PutU16(out, frame.left);
    PutU16(out, frame.top);
    PutU16(out, frame.width);
    PutU16(out, frame.height);
    out.append('\0');  // no local colour table, not interlaced
    CompressIndices(out, frame.indices, std::max(2, depth));
  }
  out.append(';');
  return out;
}
