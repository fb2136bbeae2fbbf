/*
 * Computes the map panel's rectangles from its arguments alone, with no state kept between calls.
 * A border drag feeds each pointer position to the outline function, and the last outline goes
 * through the finishing function, which applies the least size. The layout function then places
 * the pieces for a given client size.
 */
#include "recordings/map/map_panel_layout.h"

#include <algorithm>

namespace {

// Hit codes of the borders.
constexpr int kLeft = 10, kRight = 11, kTop = 12, kTopLeft = 13, kTopRight = 14, kBottom = 15,
              kBottomLeft = 16, kBottomRight = 17;

}  // namespace

MapPanelLayout LayoutMapPanel(const MapPanelSkin& skin, int w, int h) {
  MapPanelLayout l;
  l.bottom = QRect(0, h - skin.bottom.height(), w, skin.bottom.height());
  l.left = QRect(0, 0, skin.left.width(), h);
  l.right = QRect(w - skin.right.width(), 0, skin.right.width(), h);
  l.title = QRect(0, 0, w, skin.title.height());
  // The button keeps its distance from the right edge: with a skin 400 wide and the button at 380,
  // a client 500 wide puts it at 480.
  l.close = QRect(skin.close.x() + w - skin.panel.width(), skin.close.y(), skin.close.width(), skin.close.height());
  // A client smaller than its borders gives an empty map, not a negative size.
  l.map = QRect(skin.map.x(), skin.map.y(), std::max(0, w - skin.left.width() - skin.right.width()),
                std::max(0, h - skin.title.height() - skin.bottom.height()));
  return l;
}

QRect DragMapPanelOutline(const QRect& rect, int edge, const QPoint& at) {
  // Edges are taken as x + width because QRect::right() is one less.
  int left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
  if (edge == kLeft || edge == kTopLeft || edge == kBottomLeft) left = std::min(at.x(), right);
  if (edge == kRight || edge == kTopRight || edge == kBottomRight) right = std::max(at.x(), left);
  if (edge == kTop || edge == kTopLeft || edge == kTopRight) top = std::min(at.y(), bottom);
  if (edge == kBottom || edge == kBottomLeft || edge == kBottomRight) bottom = std::max(at.y(), top);
  return QRect(left, top, right - left, bottom - top);
}

QRect FinishMapPanelResize(const QRect& outline, int edge, const QSize& skinSize) {
  int left = outline.x(), top = outline.y();
  int right = outline.x() + outline.width(), bottom = outline.y() + outline.height();
  // With left 100, right 150 and a skin width of 200, code 11 moves right to 300 and code 10 moves
  // left to -50.
  if (right - left < skinSize.width()) {
    if (edge == kRight || edge == kTopRight || edge == kBottomRight)
      right = left + skinSize.width();
    else
      left = right - skinSize.width();
  }
  if (bottom - top < skinSize.height()) {
    if (edge == kBottom || edge == kBottomLeft || edge == kBottomRight)
      bottom = top + skinSize.height();
    else
      top = bottom - skinSize.height();
  }
  return QRect(left, top, right - left, bottom - top);
}
