/*
 * Computes panel rectangles from the frame's rectangle without touching a window; the caller
 * applies the results. BottomDockLeft supplies the horizontal position for the bottom edge, and
 * DockOffsetFor is its inverse for the left and right alignments. Of these functions, only
 * FollowFrameRect changes the dock state it is given.
 */
#include "recordings/docking/docking_geometry.h"

namespace {

// QRect::right() is x + width - 1; for x 100 and width 50 this gives 150, not 149.
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

// True when [a, a + length] meets [low, high] as the snapping rules mean it:
// either end within reach of the range, or the span covering one of its ends.
bool SpanMeets(int a, int length, int low, int high) {
  const int b = a + length;
  auto near = [&](int v) { return v >= low - kSnapDistance && v <= high + kSnapDistance; };
  // The last two tests catch a span that overlaps with both ends out of reach, such as 0 to 500
  // against 100 to 300.
  return near(a) || near(b) || (a <= low && b >= low) || (a <= high && b >= high);
}

}  // namespace

int BottomDockLeft(const QRect& frame, int panelWidth, int align, int offset) {
  // A positive offset pushes the panel outward. With a frame at x 100, 800 wide, a panel of 300
  // and offset 20, left gives 80, right gives 620, and centre ignores the offset and gives 350.
  switch (align) {
    case kAlignLeft: return frame.x() - offset;
    case kAlignRight: return Right(frame) + offset - panelWidth;
    default: return frame.x() + (frame.width() - panelWidth) / 2;
  }
}

QRect PlaceBehindRect(const QRect& frame, QSize size, DockPlacement placement) {
  if (placement.side == kDockBottom)
    return QRect(BottomDockLeft(frame, size.width(), placement.align, 0), Bottom(frame) - size.height(),
                 size.width(), size.height());
  return QRect(Right(frame), frame.y() + 4, size.width(), frame.height() - 8);
}

QRect SlideOutRect(const QRect& frame, const QRect& panel, DockPlacement placement) {
  if (placement.side != kDockBottom) return panel;
  return QRect(BottomDockLeft(frame, panel.width(), placement.align, 0), Bottom(frame), panel.width(),
               panel.height());
}

int DockOffsetFor(const QRect& frame, const QRect& panel, int align) {
  if (align == kAlignLeft) return frame.x() - panel.x();
  if (align == kAlignRight) return Right(panel) - Right(frame);
  return 0;
}

FollowResult FollowFrameRect(const QRect& frame, const QRect& panel, DockPlacement placement,
                             DockState& state, int baseWidth) {
  if (state.docked) {
    if (placement.side == kDockBottom)
      return {QRect(BottomDockLeft(frame, panel.width(), placement.align, state.offset), Bottom(frame),
                    panel.width(), panel.height()),
              true};
    return {QRect(Right(frame), frame.y() + 4, panel.width(), frame.height() - 8), true};
  }
  // Only the panel's top is compared, so it docks at whatever x it has.
  if (placement.side == kDockBottom && !state.dragging && Within(panel.y(), Bottom(frame))) {
    int x = panel.x();
    if (Within(panel.x(), frame.x()))
      x = frame.x();
    else if (Within(panel.x(), Right(frame) - baseWidth / 2))
      x = Right(frame) - baseWidth / 2;
    const QRect moved(x, Bottom(frame), panel.width(), panel.height());
    state.docked = true;
    // Taken from the snapped rectangle, so that with left or right alignment the next call
    // computes the same x again.
    state.offset = DockOffsetFor(frame, moved, placement.align);
    return {moved, true};
  }
  state.docked = false;
  return {panel, false};
}

// Moves the panel without resizing it. In each direction the first match wins, and the vertical
// test uses the x already snapped. Beside a frame spanning 100 to 900, a panel 200 wide proposed
// at x 893 goes to 900.
QRect SnapDraggedRect(const QRect& frame, const QRect& proposed, int baseWidth) {
  int x = proposed.x(), y = proposed.y();
  const int w = proposed.width(), h = proposed.height();
  if (SpanMeets(y, h, frame.y(), Bottom(frame))) {
    if (Within(x, frame.x())) x = frame.x();
    else if (Within(x + w, frame.x())) x = frame.x() - w;
    else if (Within(x, Right(frame))) x = Right(frame);
    else if (Within(x + w, Right(frame))) x = Right(frame) - w;
    else if (Within(x, Right(frame) - baseWidth / 2)) x = Right(frame) - baseWidth / 2;
  }
  if (SpanMeets(x, w, frame.x(), Right(frame))) {
    if (Within(y, frame.y())) y = frame.y();
    else if (Within(y + h, Bottom(frame))) y = Bottom(frame) - h;
    else if (Within(y + h, frame.y())) y = frame.y() - h;
    else if (Within(y, Bottom(frame))) y = Bottom(frame);
  }
  return QRect(x, y, w, h);
}
