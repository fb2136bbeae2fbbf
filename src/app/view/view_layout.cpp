/*
 * Pure rectangle arithmetic with no stored state. LayoutView places every piece for a client size,
 * with PictureRect fitting the picture. A border drag runs from DragOutline, which follows the
 * cursor, to FinishBorderDrag, which applies KeepMinimumSize and then rounds the video area up.
 * Edges are worked out as left + width because QRect::right() is one less.
 */
#include "app/view/view_layout.h"

namespace {

// The picture's width over its height.
constexpr float kAspect = 1.7777778f;

constexpr int kLeft = 10, kRight = 11, kTop = 12, kTopLeft = 13, kTopRight = 14, kBottom = 15,
              kBottomLeft = 16, kBottomRight = 17;

bool MovesRight(int edge) { return edge == kRight || edge == kTopRight || edge == kBottomRight; }
bool MovesBottom(int edge) { return edge == kBottom || edge == kBottomLeft || edge == kBottomRight; }

}  // namespace

QRect PictureRect(int left, int top, int vw, int vh, bool keepAspect) {
  if (!keepAspect) return QRect(left, top, vw, vh);
  // An area of 1000 x 450 gives w = 800, so the picture is centred with 100 free on each side.
  const int w = static_cast<int>(static_cast<double>(vh) * static_cast<double>(kAspect));
  if (vw >= w) return QRect(left + (vw - w) / 2, top, w, vh);
  // An area of 800 x 600 would need w = 1066, so the width rules: h = 450, with 75 free above and
  // below.
  const int h = static_cast<int>(static_cast<float>(vw) / kAspect);
  return QRect(left, top + (vh - h) / 2, vw, h);
}

ViewLayout LayoutView(const ViewSkinRects& skin, int cw, int ch, int barHeight, bool keepAspect) {
  ViewLayout out;
  const int dx = (cw - skin.baseW) / 2;
  out.bottomBar = QRect(0, ch - barHeight, cw, barHeight);
  const int leftW = skin.leftBorder.width(), rightW = skin.rightBorder.width();
  const int videoTop = skin.video0.top();
  const int vw = cw - leftW - rightW, vh = ch - barHeight - videoTop;
  out.video0 = PictureRect(leftW, videoTop, vw, vh, keepAspect);
  // The backdrop takes the whole video area, which leaves black around a picture kept at its
  // aspect.
  out.video1 = QRect(skin.video0.left(), videoTop, vw, vh);
  for (const QRect& r : skin.barChildren) out.barChildren.push_back(r.translated(dx, 0));
  const int barRight = skin.bottomBar.x() + skin.bottomBar.width();
  const int progressRight = skin.progress.x() + skin.progress.width();
  // Keeps the skin's gap to the bar's right end: in a bar 1000 wide, a slider from 20 to 980
  // becomes 1160 wide at cw 1200 and ends at 1180.
  out.progress = QRect(skin.progress.x(), skin.progress.y(), progressRight - barRight + cw - skin.progress.x(),
                       skin.progress.height());
  out.leftBorder = QRect(0, 0, leftW, ch);
  out.rightBorder = QRect(cw - rightW, 0, rightW, ch);
  out.titleBar = QRect(0, 0, cw, skin.titleBar.height());
  out.minimise = skin.minimise.translated(cw - skin.baseW, 0);
  out.close = skin.close.translated(cw - skin.baseW, 0);
  return out;
}

QRect DragOutline(const QRect& window, int edge, QPoint cursor) {
  int left = window.x(), top = window.y();
  int right = left + window.width(), bottom = top + window.height();
  const int x = cursor.x(), y = cursor.y();
  switch (edge) {
    case kLeft: left = x; break;
    case kRight: right = x; break;
    case kTop: top = y; break;
    case kTopLeft: left = x; top = y; break;
    case kTopRight: right = x; top = y; break;
    case kBottom: bottom = y; break;
    case kBottomLeft: left = x; bottom = y; break;
    case kBottomRight: right = x; bottom = y; break;
    default: break;
  }
  // An edge dragged past its opposite takes that one along, so the outline shrinks to zero width
  // and never turns negative.
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  return QRect(left, top, right - left, bottom - top);
}

QRect KeepMinimumSize(QRect r, int edge, int baseW, int baseH) {
  int left = r.x(), top = r.y(), right = left + r.width(), bottom = top + r.height();
  if (right - left < baseW) {
    // The edge that was not dragged stays put: with right 900 and baseW 800, a left edge dragged
    // to 300 goes back to 100.
    if (MovesRight(edge)) right = left + baseW;
    else left = right - baseW;
  }
  if (bottom - top < baseH) {
    if (MovesBottom(edge)) bottom = top + baseH;
    else top = bottom - baseH;
  }
  return QRect(left, top, right - left, bottom - top);
}

QRect FinishBorderDrag(const QRect& outline, int edge, const ViewSkinRects& skin) {
  QRect r = KeepMinimumSize(outline, edge, skin.baseW, skin.baseH);
  // The decoder's pictures scale best onto even sizes.
  const int vw = r.width() - skin.leftBorder.width() - skin.rightBorder.width();
  // One step runs at most: 640 stays, 642 becomes 644 and 641 becomes 642. Rounding only adds, so
  // the minimum size still holds.
  if (vw % 2 != 0) r.setWidth(r.width() + 1);
  else if ((vw / 2) % 2 != 0) r.setWidth(r.width() + 2);
  const int vh = r.height() - skin.video0.top() - skin.bottomBar.height();
  if (vh % 2 != 0) r.setHeight(r.height() + 1);
  return r;
}
