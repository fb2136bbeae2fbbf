/*
 * Turns mouse input into a clamped position and draws the thumb for that position. The same
 * geometry serves both directions, position to thumb rectangle and client x to position, so
 * drawing, hover tests and dragging agree. It is rebuilt from the current client rectangle,
 * margins and normal thumb image whenever it is needed, so a resize or a new image needs no extra
 * bookkeeping. Dragging stores the position first and then notifies, because the message is built
 * from the stored value.
 */
#include "skin/controls/slider_ctrl_ex.h"

#include <QMouseEvent>
#include <algorithm>

#include "platform/message_ids.h"

// The thumb's left edge moves over the track less a full thumb width. With a client 200 wide at x
// 0, no margins, a 20 pixel thumb and range 0 to 100, hw is 10 and the travel 180, so position 50
// gives f = 90 and a thumb starting at 90. An empty range would divide by zero and puts the thumb
// at the track's start.
QRect SliderGeometry::ThumbRect(int position) const {
  const int hw = HalfThumb();
  const int left = client.x(), right = client.x() + client.width();
  const int span = maximum - minimum;
  const int f = span == 0 ? 0
                          : static_cast<int>(static_cast<double>(position - minimum) *
                                             (right - trackRight - hw - left - trackLeft - hw) / span);
  const int thumbLeft = left + trackLeft + f;
  return QRect(thumbLeft, 0, 2 * hw, thumbHeight);
}

// Inverse of ThumbRect, measured at the thumb's centre: in the same example x = 100 gives 100 * 90
// / 180 = 50. The result is truncated, and an x beyond the track gives a value outside the range.
int SliderGeometry::PositionAt(int x) const {
  const int hw = HalfThumb();
  const int left = client.x(), right = client.x() + client.width();
  const int x0 = trackLeft + left + hw;
  const int travel = right - trackRight - hw - x0;
  if (travel == 0) return minimum;
  // Multiplied in 64 bits, since a large range times a pixel offset can exceed an int.
  const long long product = static_cast<long long>(maximum - minimum) * (x - x0);
  return static_cast<int>(static_cast<double>(product) / travel) + minimum;
}

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : CBaseWnd(parent) {
  skinFlags |= SKIN_HOVER;
  setCursor(Qt::PointingHandCursor);
}

CSliderCtrlEx::~CSliderCtrlEx() = default;

void CSliderCtrlEx::SetImages(const SliderImages& set) {
  // The order must follow the Image enum, whose values index this array.
  skinImages = {set.thumbNormal, set.thumbHover, set.thumbPress, set.thumbDisable, set.blank};
  ApplyImages();
}

void CSliderCtrlEx::ApplyImages() {
  // The normal image alone decides the source for the whole set; another image that is null is not
  // replaced from the resources.
  if (!skinImages[kThumbNormal].isNull()) {
    images = skinImages;
    return;
  }
  for (int i = 0; i < kImageCount; ++i) images[i] = LoadResourceBitmap(resourceIds[i]);
}

void CSliderCtrlEx::SetRangeMax(int m) {
  // The maximum is settled first because std::clamp needs its lower bound not to exceed the upper
  // one.
  maximum = std::max(m, 0);
  minimum = 0;
  position = std::clamp(position, 0, maximum);
}

void CSliderCtrlEx::SetPos(int p) {
  position = std::clamp(p, minimum, maximum);
  Redraw();
}

SliderGeometry CSliderCtrlEx::Geometry() const {
  SliderGeometry g;
  g.client = rect();
  g.trackLeft = trackMargins.left();
  g.trackRight = trackMargins.right();
  g.marginLeft = thumbMargins.left();
  g.marginRight = thumbMargins.right();
  g.thumbWidth = images[kThumbNormal].width();
  g.thumbHeight = images[kThumbNormal].height();
  g.minimum = minimum;
  g.maximum = maximum;
  return g;
}

int CSliderCtrlEx::ClampedPositionAt(int x) const {
  return std::clamp(Geometry().PositionAt(x), minimum, maximum);
}

void CSliderCtrlEx::Notify(int code) {
  if (!notifyTarget) return;
  // Code 5 at position 50 gives 0x00320005.
  const WParam wParam = (code & 0xFFFF) | ((position & 0xFFFF) << 16);
  SendMessage(notifyTarget, WM_HSCROLL, wParam, static_cast<LParam>(Handle()));
}

void CSliderCtrlEx::DrawContent(QPainter& dc) {
  CPainter painter(&dc);
  const SliderGeometry g = Geometry();
  const QRect thumb = g.ThumbRect(position);
  if (thumb.left() != 0) {
    // The tiled part ends under the thumb's centre, so it meets the thumb wherever the thumb
    // stands.
    const int centre = (thumb.left() + thumb.left() + thumb.width()) / 2;
    painter.TileHorizontal(&images[kBlank], QRect(0, 0, centre, height()));
  }
  // The first true state wins: a press hides hover, and both come before the disabled look.
  const QImage* image = pressed         ? &images[kThumbPress]
                        : overThumb     ? &images[kThumbHover]
                        : !isEnabled()  ? &images[kThumbDisable]
                                        : &images[kThumbNormal];
  const QRect source(thumbMargins.left(), thumbMargins.top(),
                     g.thumbWidth - thumbMargins.right(), g.thumbHeight - thumbMargins.bottom());
  painter.DrawTransparent(image, thumb, source);
}

void CSliderCtrlEx::OnMouseLeave() {
  // No further move event may arrive once the pointer is gone, so the state is cleared here.
  overThumb = false;
  hover = false;
  Redraw();
}

void CSliderCtrlEx::mousePressEvent(QMouseEvent* event) {
  // A press on the track jumps there at once but sends no notification; those come from moves and
  // the release.
  if (event->button() == Qt::LeftButton) position = ClampedPositionAt(event->position().toPoint().x());
  CBaseWnd::mousePressEvent(event);
}

void CSliderCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  CBaseWnd::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  const bool over = ThumbRect().contains(at);
  if (over != overThumb) {
    overThumb = over;
    Redraw();
  }
  if (pressed) {
    position = ClampedPositionAt(at.x());
    Redraw();
    Notify(SB_THUMBTRACK);
  }
}

void CSliderCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  // Reads pressed before the base handler runs, and notifies even when the position did not
  // change.
  if (event->button() == Qt::LeftButton && pressed) {
    position = ClampedPositionAt(event->position().toPoint().x());
    Redraw();
    Notify(SB_ENDSCROLL);
  }
  CBaseWnd::mouseReleaseEvent(event);
}
