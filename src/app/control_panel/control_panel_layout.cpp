#include "app/control_panel/control_panel_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// The device pixels a monitor surely has along a side that Qt reports as
// `logical` pixels long. At a whole ratio the two agree; otherwise Qt has
// rounded the device length to the nearest logical pixel.
int DeviceLength(int logical, qreal ratio) {
  const qreal whole = std::round(ratio);
  if (std::abs(ratio - whole) < 1e-6) return static_cast<int>(logical * whole);
  return static_cast<int>(std::ceil((logical - 0.5) * ratio - 1e-6));
}

// Where a run of logical pixels ends in device pixels, as Qt maps a window
// (its offset and its length are each rounded).
int DeviceEnd(int offset, int length, qreal ratio) { return qRound(offset * ratio) + qRound(length * ratio); }

// The longest run up to `wanted` that fits in `device` pixels.
int FitLength(int wanted, int device, qreal ratio) {
  int length = wanted;
  while (length > 0 && DeviceEnd(0, length, ratio) > device) --length;
  return length;
}

// The largest offset up to `wanted` at which the run ends within `device`.
int FitOffset(int wanted, int length, int device, qreal ratio) {
  int offset = std::max(wanted, 0);
  while (offset > 0 && DeviceEnd(offset, length, ratio) > device) --offset;
  return offset;
}

QRect Extent(std::span<const PanelItem> items, PanelAnchor anchor) {
  QRect extent;
  for (const PanelItem& item : items)
    if (item.anchor == anchor) extent |= item.skin;
  return extent;
}

}  // namespace

QRect FullScreenPanelRect(const QRect& screen, const QSize& panel, qreal ratio) {
  if (ratio <= 0) ratio = 1;
  const int deviceWidth = DeviceLength(screen.width(), ratio);
  const int deviceHeight = DeviceLength(screen.height(), ratio);
  const int w = FitLength(std::min(panel.width(), screen.width()), deviceWidth, ratio);
  const int h = FitLength(std::min(panel.height(), screen.height()), deviceHeight, ratio);
  const int x = FitOffset((screen.width() - w) / 2, w, deviceWidth, ratio);
  const int y = FitOffset(screen.height() - h, h, deviceHeight, ratio);
  return QRect(screen.left() + x, screen.top() + y, w, h);
}

ControlPanelLayout LayOutControlPanel(std::span<const PanelItem> items, int skinWidth, int width) {
  const int less = std::max(0, skinWidth - width);
  const QRect left = Extent(items, PanelAnchor::Left);
  const QRect centre = Extent(items, PanelAnchor::Centre);
  const QRect right = Extent(items, PanelAnchor::Right);
  const int leftEnd = left.isNull() ? 0 : left.right() + 1;

  // The right group's icons stand in the picture between it and the centre
  // group: the centre group keeps that distance and moves with the right
  // group, and the room between the left and the centre group shrinks.
  int centreShift = -less;
  const bool leftShown =
      left.isNull() || centre.isNull() || centre.left() + centreShift >= leftEnd + kPanelGroupGap;
  if (!leftShown) {
    // The centre group takes the middle of the room the left group leaves.
    const int roomLeft = left.left(), roomRight = centre.right() + 1 - less;
    centreShift = std::max(roomLeft + (roomRight - roomLeft - centre.width()) / 2, roomLeft) - centre.left();
  }

  ControlPanelLayout out;
  out.places.reserve(items.size());
  for (const PanelItem& item : items) {
    QRect r = item.skin;
    switch (item.anchor) {
      case PanelAnchor::Left:
        if (!leftShown) r.moveLeft(width + r.left());
        break;
      case PanelAnchor::Centre:
        r.translate(centreShift, 0);
        break;
      case PanelAnchor::Right:
        r.translate(-less, 0);
        break;
      case PanelAnchor::Stretch:
        r.setWidth(std::max(0, r.width() - less));
        break;
    }
    out.places.push_back(r);
  }
  if (less == 0 || left.isNull() || centre.isNull() || right.isNull()) return out;

  // The picture between the left and the centre group is plain: one of its
  // columns fills whatever the pieces leave. The left piece ends with the
  // left group (only the edge stays when it gives way), the centre piece
  // holds the buttons' backdrop, and the right piece, drawn last, runs from
  // the buttons' end to the picture's right edge with the right group's
  // tracks and icons.
  out.fillColumn = leftEnd + (centre.left() - leftEnd) / 2;
  const int leftPiece = leftShown ? leftEnd : left.left();
  const int rightPiece = centre.right() + 1;
  out.backdrop = {{0, leftPiece, 0},
                  {centre.left(), centre.width(), centre.left() + centreShift},
                  {rightPiece, skinWidth - rightPiece, rightPiece - less}};
  return out;
}
