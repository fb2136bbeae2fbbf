/*
 * Draws skin bitmaps through a borrowed QPainter. The transparent and tiled paths first make a
 * keyed ARGB copy, so the blending of QPainter leaves the key pixels out; DrawPart skips that step
 * and overwrites the destination.
 */
#include "skin/controls/painter.h"

namespace {

QRect WholeWhenEmpty(const QImage& bitmap, const QRect& source) {
  return source.isEmpty() ? bitmap.rect() : source;
}

}  // namespace

QImage KeyedCopy(const QImage& bitmap, const QRect& source, ColorRef key) {
  QImage out = bitmap.copy(source).convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off on both sides, so a key pixel matches whatever its alpha byte holds.
  const QRgb keyRgb = qRgb(RedOf(key), GreenOf(key), BlueOf(key)) & 0x00FFFFFFu;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((row[x] & 0x00FFFFFFu) == keyRgb) row[x] = 0;
  }
  return out;
}

void CPainter::DrawTransparent(const QImage* bitmap, const QRect& destination, const QRect& source,
                               ColorRef key) {
  if (!bitmap || bitmap->isNull() || destination.isEmpty() || source.isEmpty()) return;
  dc->drawImage(destination, KeyedCopy(*bitmap, source, key));
}

void CPainter::DrawPart(const QImage* bitmap, const QPoint& to, const QRect& source) {
  if (!bitmap || bitmap->isNull()) return;
  const QRect from = WholeWhenEmpty(*bitmap, source);
  // Source mode replaces the destination instead of blending. The old mode is put back because the
  // QPainter belongs to the caller.
  const auto mode = dc->compositionMode();
  dc->setCompositionMode(QPainter::CompositionMode_Source);
  dc->drawImage(to, bitmap->copy(from).convertToFormat(QImage::Format_RGB32));
  dc->setCompositionMode(mode);
}

void CPainter::TileHorizontal(const QImage* bitmap, const QRect& destination, const QRect& source) {
  if (!bitmap || bitmap->isNull() || destination.isEmpty()) return;
  const QRect from = WholeWhenEmpty(*bitmap, source);
  if (from.isEmpty()) return;
  // Keyed once before the loop, since the copy visits each pixel of the source.
  const QImage keyed = KeyedCopy(*bitmap, from);
  // One past the last column; QRect::right() would be one less.
  const int right = destination.x() + destination.width();
  for (int x = destination.x(); x < right; x += from.width()) {
    // Source and destination are cut to the same width, so the last tile is cropped, not squeezed.
    // A destination at x 10, 25 wide, with a source 10 wide gets tiles at 10, 20 and 30 with
    // widths 10, 10 and 5.
    const int w = std::min(from.width(), right - x);
    dc->drawImage(QRect(x, destination.y(), w, destination.height()), keyed,
                  QRect(0, 0, w, from.height()));
  }
}

void CPainter::TileVertical(const QImage* bitmap, const QRect& destination, const QRect& source) {
  if (!bitmap || bitmap->isNull() || destination.isEmpty()) return;
  const QRect from = WholeWhenEmpty(*bitmap, source);
  if (from.isEmpty()) return;
  const QImage keyed = KeyedCopy(*bitmap, from);
  const int bottom = destination.y() + destination.height();
  for (int y = destination.y(); y < bottom; y += from.height()) {
    // Here the height is cropped, while the full source width is stretched to the destination's.
    const int h = std::min(from.height(), bottom - y);
    dc->drawImage(QRect(destination.x(), y, destination.width(), h), keyed,
                  QRect(0, 0, from.width(), h));
  }
}
