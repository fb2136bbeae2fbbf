#include "skin/gif_blocks.h"

namespace {

int U8(const QByteArray& d, qsizetype at) { return static_cast<unsigned char>(d[at]); }
int U16(const QByteArray& d, qsizetype at) { return U8(d, at) | (U8(d, at + 1) << 8); }

// Steps over data sub-blocks (a length byte and that many bytes, ended by a
// zero byte). False when they run past the data.
bool SkipSubBlocks(const QByteArray& d, qsizetype& pos) {
  for (;;) {
    if (pos >= d.size()) return false;
    const int length = U8(d, pos++);
    if (length == 0) return true;
    if (d.size() - pos < length) return false;
    pos += length;
  }
}

qsizetype ColourTableBytes(int flags) { return (flags & 0x80) ? 3 * (qsizetype(1) << ((flags & 7) + 1)) : 0; }

}  // namespace

GifLayout WalkGif(const QByteArray& data) {
  GifLayout layout;
  if (data.size() < 6 || !(data.startsWith("GIF87a") || data.startsWith("GIF89a"))) return layout;
  layout.isGif = true;
  if (data.size() < kGifHeaderSize) return layout;
  layout.width = U16(data, 6);
  layout.height = U16(data, 8);
  layout.colourTableSize = ColourTableBytes(U8(data, 10));
  qsizetype pos = kGifHeaderSize + layout.colourTableSize;
  qsizetype pendingControl = -1;
  while (pos < data.size()) {
    const int kind = U8(data, pos);
    if (kind == 0x3B) break;
    if (kind == 0x21) {
      if (data.size() - pos < 2) break;
      const int label = U8(data, pos + 1);
      if (label == 0xF9) {
        if (data.size() - pos < kGifControlSize) break;
        pendingControl = pos;
        pos += kGifControlSize;
        continue;
      }
      qsizetype before;
      if (label == 0xFE)
        before = 2;
      else if (label == 0xFF)
        before = 14;
      else if (label == 0x01)
        before = 15;
      else
        break;
      if (data.size() - pos < before) break;
      pos += before;
      if (!SkipSubBlocks(data, pos)) break;
      continue;
    }
    if (kind != 0x2C) break;
    const qsizetype start = pos;
    if (data.size() - pos < 10) break;
    GifFrameBlocks frame;
    frame.left = U16(data, pos + 1);
    frame.top = U16(data, pos + 3);
    frame.width = U16(data, pos + 5);
    frame.height = U16(data, pos + 7);
    pos += 10;
    const qsizetype localTable = ColourTableBytes(U8(data, start + 9));
    if (data.size() - pos < localTable + 1) break;
    pos += localTable + 1;  // the table, then the code size byte
    if (!SkipSubBlocks(data, pos)) break;
    frame.imageOffset = start;
    frame.imageSize = pos - start;
    if (pendingControl >= 0) {
      frame.controlOffset = pendingControl;
      frame.disposal = (U8(data, pendingControl + 3) >> 2) & 7;
      frame.delay = U16(data, pendingControl + 4);
    }
    pendingControl = -1;
    layout.frames.push_back(frame);
  }
  return layout;
}

QByteArray BuildFrameGif(const QByteArray& data, const GifLayout& layout, const GifFrameBlocks& frame) {
  QByteArray out = data.left(kGifHeaderSize + layout.colourTableSize);
  if (frame.controlOffset >= 0) out += data.mid(frame.controlOffset, kGifControlSize);
  out += data.mid(frame.imageOffset, frame.imageSize);
  out += char(0x3B);
  return out;
}
