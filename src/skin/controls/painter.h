#pragma once
// Drawing of skin bitmaps into a QPainter: stretched copies that leave out the
// key colour, opaque copies and tiles. The painter is borrowed, not owned.
#include <QImage>
#include <QPainter>
#include <QRect>

#include "skin/controls/colour_ops.h"

class CPainter {
 public:
  explicit CPainter(QPainter* dc) : dc(dc) {}
  virtual ~CPainter() = default;

  // Stretches `source` of the bitmap onto `destination`, leaving out pixels of
  // the key colour.
  void DrawTransparent(const QImage* bitmap, const QRect& destination, const QRect& source,
                       ColorRef key = kKeyColour);
  // Copies `source` (empty: the whole bitmap) opaquely to `to`.
  void DrawPart(const QImage* bitmap, const QPoint& to, const QRect& source = {});
  // Repeats `source` (empty: the whole bitmap) from the destination's left to
  // its right edge, each copy as wide as the source and as high as the
  // destination, the last one cut at the right edge; magenta is left out.
  void TileHorizontal(const QImage* bitmap, const QRect& destination, const QRect& source = {});
  // The same downwards, each copy as wide as the destination.
  void TileVertical(const QImage* bitmap, const QRect& destination, const QRect& source = {});

  QPainter* Dc() const { return dc; }

 private:
  QPainter* dc;
};

// `source` of the bitmap as ARGB with the key colour made fully transparent.
QImage KeyedCopy(const QImage& bitmap, const QRect& source, ColorRef key = kKeyColour);
