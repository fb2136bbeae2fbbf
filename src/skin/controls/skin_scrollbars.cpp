/*
 * Draws the two bitmap scrollbars and turns mouse input on them into scroll calls on the list. The
 * list's position is the truth: KeepInStep() converts it to a thumb pixel through the geometry
 * structs, and drags convert back the other way. A press only records what was hit and, on an
 * arrow, starts the repeat timer; moves drag the thumb, and the release does the single step or
 * the paging and clears the flags. The vertical bar counts in rows and delays drag scrolling to
 * the next tick, while the horizontal one counts in pixels and scrolls at once.
 */
#include "skin/controls/skin_scrollbars.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "skin/controls/painter.h"
#include "skin/controls/skin_list_ctrl.h"

namespace {

// The lower bound is applied last and so wins when the bar is too short for its parts: bounds 40
// and 25 give 40.
int ClampThumb(int value, int lowest, int highest) { return std::max(std::min(value, highest), lowest); }

void DrawAt(CPainter& painter, const QImage& image, int x, int y) {
  if (!image.isNull()) painter.DrawTransparent(&image, QRect(QPoint(x, y), image.size()), image.rect());
}

// The whole image is scaled to fill the target rectangle, unlike DrawAt(), which keeps its size.
void Stretch(CPainter& painter, const QImage& image, const QRect& to) {
  if (!image.isNull()) painter.DrawTransparent(&image, to, image.rect());
}

// Right and bottom are exclusive, so touching parts never claim the same pixel, and a part without
// an image has no area to hit.
bool Inside(const QPoint& p, int left, int top, int right, int bottom) {
  return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

}  // namespace

// Example: height 300, caps of 10, arrows of 16 and a thumb of 48 leave a track of 200. With a
// limit of 80 the scale is 2.5 pixels a row, so position 20 gives 26 + 50 = 76. A limit of 0 gives
// the top of the track and avoids dividing by zero.
int VerticalBarGeometry::ThumbFor(int position, int limit) const {
  const int y = limit > 0 ? MinThumb() + static_cast<int>(position * Scale(limit)) : MinThumb();
  return ClampThumb(y, MinThumb(), MaxThumb());
}

// The inverse of ThumbFor(), as a difference from the current position: in that example thumb 76
// is row 20, so from position 12 the result is 8. Fractions are dropped, so thumb 78 is row 20
// too. The thumb may lie outside the track; the list clamps the scroll.
int VerticalBarGeometry::RowsFor(int thumb, int limit, int position) const {
  if (limit <= 0 || Track() <= 0) return 0;
  return static_cast<int>((thumb - MinThumb()) / Scale(limit)) - position;
}

// Example: width 400, arrows of 16 and a thumb of 48 leave 320 pixels. With a limit of 640 the
// scale is 0.5, so position 100 gives 16 + 50 = 66.
int HorizontalBarGeometry::ThumbFor(int position, int limit) const {
  const int x = limit > 0 ? leftWidth + static_cast<int>(position * Scale(limit)) : leftWidth;
  return ClampThumb(x, leftWidth, cw - leftWidth - thumbWidth);
}

// Gives an absolute position, not a difference as RowsFor() does: thumb 66 in the example above is
// 100 again.
int HorizontalBarGeometry::PositionFor(int thumb, int limit) const {
  if (limit <= 0 || Scale(limit) <= 0) return 0;
  return static_cast<int>((thumb - leftWidth) / Scale(limit));
}

// --- vertical ------------------------------------------------------------

CSkinVerticleScrollbar::CSkinVerticleScrollbar(QWidget* parent)
    : QWidget(parent), timers(this, [this](std::uint32_t id) { OnTimer(id); }) {
  // A single-shot timer of 0 ms fires once when the event loop gets round to it, which lets
  // several drag moves share one scroll.
  dragScroll.setSingleShot(true);
  dragScroll.setInterval(0);
  connect(&dragScroll, &QTimer::timeout, this, &CSkinVerticleScrollbar::ApplyPendingScroll);
}

CSkinVerticleScrollbar::~CSkinVerticleScrollbar() = default;

// The bar doesn't own the list. The QPointer turns null when the list is destroyed, which is why
// its uses test it first.
void CSkinVerticleScrollbar::SetList(CSkinListCtrl* driven) { list = driven; }

void CSkinVerticleScrollbar::SetImages(const QImage& top, const QImage& bottom, const QImage& up,
                                       const QImage& down, const QImage& span, const QImage& thumb) {
  images[kTop] = top;
  images[kBottom] = bottom;
  images[kUpArrow] = up;
  images[kDownArrow] = down;
  images[kSpan] = span;
  images[kThumb] = thumb;
  // The thumb starts at the top of the track until KeepInStep() reads the real position.
  thumbTop = top.height() + up.height();
}

// Built anew on each call, so a resize or new images need no further bookkeeping.
VerticalBarGeometry CSkinVerticleScrollbar::Geometry() const {
  VerticalBarGeometry g;
  g.ch = height();
  g.topHeight = images[kTop].height();
  g.bottomHeight = images[kBottom].height();
  g.upHeight = images[kUpArrow].height();
  g.downHeight = images[kDownArrow].height();
  g.thumbHeight = images[kThumb].height();
  return g;
}

// When everything fits, the thumb is neither drawn nor can it be dragged.
bool CSkinVerticleScrollbar::CanScroll() const { return list && list->VerticalLimit() > 0; }

// Also reached through the list's scroll signals, so a scroll made here moves the thumb to the
// exact place of its row.
void CSkinVerticleScrollbar::KeepInStep() {
  if (list) thumbTop = Geometry().ThumbFor(list->VerticalPosition(), list->VerticalLimit());
  update();
}

// The bar is composed in an off-screen image and copied in one go, which avoids flicker. The inner
// block ends the painting on the buffer before it is drawn.
void CSkinVerticleScrollbar::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(QColor(74, 82, 107));
  {
    QPainter dc(&buffer);
    CPainter painter(&dc);
    const int ch = height();
    const int ah = images[kTop].height(), uh = images[kUpArrow].height();
    const int dh = images[kDownArrow].height(), bh = images[kBottom].height();
    DrawAt(painter, images[kTop], 0, 0);
    DrawAt(painter, images[kUpArrow], 0, ah);
    // The span runs down to the bar's lower edge, so the down arrow and the bottom cap must be
    // drawn after it, and the thumb last.
    Stretch(painter, images[kSpan], QRect(0, ah + uh, images[kSpan].width(), ch - ah - uh));
    DrawAt(painter, images[kDownArrow], 0, ch - dh - bh);
    DrawAt(painter, images[kBottom], 0, ch - bh);
    if (CanScroll()) DrawAt(painter, images[kThumb], 0, thumbTop);
  }
  QPainter(this).drawImage(0, 0, buffer);
}

// Nothing scrolls yet: an arrow acts on the timer or the release, the track on the release. The
// thumb is tested first because it lies over the other parts.
void CSkinVerticleScrollbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const int ch = height();
  const int ah = images[kTop].height(), uh = images[kUpArrow].height();
  const int dh = images[kDownArrow].height(), bh = images[kBottom].height();
  if (CanScroll() && Inside(p, 0, thumbTop, images[kThumb].width(), thumbTop + images[kThumb].height())) {
    dragging = true;
  } else if (Inside(p, 0, ch - bh - dh, images[kDownArrow].width(), ch - bh)) {
    downPressed = true;
    timers.SetTimer(kRepeatTimer, kRepeatFirstMs);
  } else if (Inside(p, 0, ah, images[kUpArrow].width(), ah + uh)) {
    upPressed = true;
    timers.SetTimer(kRepeatTimer, kRepeatFirstMs);
  }
}

void CSkinVerticleScrollbar::OnTimer(std::uint32_t id) {
  if (id != kRepeatTimer) return;
  // The first tick only switches from 250 to 50 ms. An arrow held for 400 ms thus scrolls at about
  // 300, 350 and 400 ms, and a shorter click than that first wait scrolls once, on release.
  if (timers.Period(kRepeatTimer) == kRepeatFirstMs) {
    timers.SetTimer(kRepeatTimer, kRepeatNextMs);
    return;
  }
  if (!list) return;
  if (downPressed) list->ScrollRows(1);
  if (upPressed) list->ScrollRows(-1);
  list->viewport()->update();
  KeepInStep();
}

void CSkinVerticleScrollbar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging || !list) return;
  const VerticalBarGeometry g = Geometry();
  // The thumb is centred under the pointer, wherever it was grabbed.
  const int wanted = event->position().toPoint().y() - g.thumbHeight / 2;
  // Quick moves are merged: only the last one's scroll is done, on the next tick.
  pendingRows = g.RowsFor(wanted, list->VerticalLimit(), list->VerticalPosition());
  // The pending rows are replaced, not added up, because the list hasn't moved yet: from row 12,
  // moves to rows 15 and 20 give 3, then 8, and the tick scrolls by 8.
  dragScroll.start();
  // The thumb follows the pointer at once, ahead of the list.
  thumbTop = ClampThumb(wanted, g.MinThumb(), g.MaxThumb());
  update();
}

// Also runs if the button was released before the tick, so the last move is not lost. The reset
// keeps it from being applied twice.
void CSkinVerticleScrollbar::ApplyPendingScroll() {
  if (list && pendingRows != 0) list->ScrollRows(pendingRows);
  pendingRows = 0;
}

void CSkinVerticleScrollbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  timers.KillTimer(kRepeatTimer);
  // The drag may have left the thumb between two rows; it is put back in place before the hit test
  // below uses it.
  KeepInStep();
  const QPoint p = event->position().toPoint();
  const int ch = height();
  const int ah = images[kTop].height(), uh = images[kUpArrow].height();
  const int dh = images[kDownArrow].height(), bh = images[kBottom].height();
  const bool onThumb = Inside(p, 0, thumbTop, images[kThumb].width(), thumbTop + images[kThumb].height());
  if (list) {
    // The single step counts only if the press began on this arrow and the pointer is still over
    // it.
    if (upPressed && Inside(p, 0, ah, images[kUpArrow].width(), ah + uh)) {
      list->ScrollRows(-1);
    } else if (downPressed && Inside(p, 0, ch - bh - dh, images[kDownArrow].width(), ch - bh)) {
      list->ScrollRows(1);
    } else if (!onThumb && !dragging) {
      // Pages towards the pointer: with the thumb at 76, a click at 200 goes down and one at 40
      // goes up.
      list->PageRows(p.y() > thumbTop);
      list->viewport()->update();
    }
    KeepInStep();
  }
  // Cleared even without a list, so that no press or drag outlives the button.
  upPressed = downPressed = dragging = false;
}

// --- horizontal ----------------------------------------------------------

CSkinHorizontalScrollbar::CSkinHorizontalScrollbar(QWidget* parent)
    : QWidget(parent), timers(this, [this](std::uint32_t id) { OnTimer(id); }) {}

CSkinHorizontalScrollbar::~CSkinHorizontalScrollbar() = default;

void CSkinHorizontalScrollbar::SetList(CSkinListCtrl* driven) { list = driven; }

void CSkinHorizontalScrollbar::SetImages(const QImage& left, const QImage& right, const QImage& thumb,
                                         const QImage& span) {
  images[kLeftArrow] = left;
  images[kRightArrow] = right;
  images[kThumb] = thumb;
  images[kSpan] = span;
  thumbLeft = left.width();
}

HorizontalBarGeometry CSkinHorizontalScrollbar::Geometry() const {
  HorizontalBarGeometry g;
  g.cw = width();
  g.leftWidth = images[kLeftArrow].width();
  g.rightWidth = images[kRightArrow].width();
  g.thumbWidth = images[kThumb].width();
  return g;
}

bool CSkinHorizontalScrollbar::CanScroll() const { return list && list->HorizontalLimit() > 0; }

void CSkinHorizontalScrollbar::KeepInStep() {
  if (list) thumbLeft = Geometry().ThumbFor(list->HorizontalPosition(), list->HorizontalLimit());
  update();
}

void CSkinHorizontalScrollbar::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  buffer.fill(QColor(76, 85, 118));
  {
    QPainter dc(&buffer);
    CPainter painter(&dc);
    const int cw = width(), lw = images[kLeftArrow].width();
    DrawAt(painter, images[kLeftArrow], 0, 0);
    // The span reaches the right edge, so the right arrow is drawn over its end afterwards.
    Stretch(painter, images[kSpan], QRect(lw, 0, cw - lw, images[kSpan].height()));
    DrawAt(painter, images[kRightArrow], cw - lw, 0);
    if (CanScroll()) DrawAt(painter, images[kThumb], thumbLeft, 0);
  }
  QPainter(this).drawImage(0, 0, buffer);
}

void CSkinHorizontalScrollbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const int cw = width(), lw = images[kLeftArrow].width();
  if (CanScroll() && Inside(p, thumbLeft, 0, thumbLeft + images[kThumb].width(), images[kThumb].height())) {
    dragging = true;
  } else if (Inside(p, cw - lw, 0, cw - lw + images[kRightArrow].width(), images[kRightArrow].height())) {
    rightPressed = true;
    timers.SetTimer(kRepeatTimer, kRepeatFirstMs);
  } else if (Inside(p, 0, 0, lw, images[kLeftArrow].height())) {
    leftPressed = true;
    timers.SetTimer(kRepeatTimer, kRepeatFirstMs);
  }
}

void CSkinHorizontalScrollbar::OnTimer(std::uint32_t id) {
  if (id != kRepeatTimer) return;
  // As in the vertical bar, the first tick only shortens the period; the steps are the list's own
  // single steps.
  if (timers.Period(kRepeatTimer) == kRepeatFirstMs) {
    timers.SetTimer(kRepeatTimer, kRepeatNextMs);
    return;
  }
  if (!list) return;
  if (rightPressed) list->StepColumns(true);
  if (leftPressed) list->StepColumns(false);
  KeepInStep();
}

void CSkinHorizontalScrollbar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging || !list) return;
  const HorizontalBarGeometry g = Geometry();
  const int wanted = event->position().toPoint().x() - g.thumbWidth / 2;
  const int limit = list->HorizontalLimit();
  // The list takes a difference, so the current position is subtracted: target 100 from position
  // 60 scrolls by 40 pixels.
  list->ScrollColumns(g.PositionFor(wanted, limit) - list->HorizontalPosition());
  // Must follow the scroll, whose signal runs KeepInStep() and sets the thumb to the rounded
  // position; this puts it back under the pointer.
  thumbLeft = ClampThumb(wanted, g.leftWidth, g.cw - g.leftWidth - g.thumbWidth);
  update();
}

void CSkinHorizontalScrollbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  timers.KillTimer(kRepeatTimer);
  const QPoint p = event->position().toPoint();
  const int cw = width(), lw = images[kLeftArrow].width();
  const bool onThumb = Inside(p, thumbLeft, 0, thumbLeft + images[kThumb].width(), images[kThumb].height());
  if (list) {
    if (Inside(p, 0, 0, lw, images[kLeftArrow].height())) {
      list->StepColumns(false);
    } else if (Inside(p, cw - lw, 0, cw - lw + images[kRightArrow].width(), images[kRightArrow].height())) {
      list->StepColumns(true);
    } else if (!onThumb && !dragging) {
      list->PageColumns(p.x() > thumbLeft);
    }
    // Moves the thumb from where the drag left it to the place of the list's real position.
    KeepInStep();
  }
  rightPressed = leftPressed = dragging = false;
}
