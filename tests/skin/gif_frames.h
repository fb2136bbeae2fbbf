#pragma once
// GIFs for the tests, written by the animation's writer: a palette of four
// colours and frames of one palette index.
#include <QList>
#include <QRgb>
#include <cstdint>

#include "gif_writer.h"

inline const QList<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

inline GifFrameData Frame(int left, int top, int w, int h, std::uint8_t index, int delay, int disposal = 0) {
  GifFrameData f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.indices.assign(static_cast<std::size_t>(w * h), index);
  f.delay = delay;
  f.disposal = disposal;
  return f;
}
