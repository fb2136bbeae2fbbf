#pragma once
// Where a docked panel goes: placing it behind the frame, sliding it out,
// following the frame, and snapping it to the frame while it is dragged. All
// rectangles are in screen pixels; a rectangle's right and bottom are
// left + width and top + height.
#include <QRect>

// Panel sides and ends of the frame's bottom edge.
inline constexpr int kDockLeft = 0;
inline constexpr int kDockRight = 1;
inline constexpr int kDockBottom = 3;
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCentre = 1;
inline constexpr int kAlignRight = 2;

// Pixels within which a panel snaps to a frame edge or docks.
inline constexpr int kSnapDistance = 10;

struct DockPlacement {
  int side = kDockRight;
  int align = kAlignLeft;
};

// What follow and drags change: docked, and the offset kept while docked at
// the bottom (align left: frame left - panel left; align right: panel right
// - frame right).
struct DockState {
  bool docked = true;
  bool dragging = false;
  int offset = 0;
};

inline bool Within(int a, int b) { return a - b <= kSnapDistance && b - a <= kSnapDistance; }

// The panel's left on the bottom edge for its width.
int BottomDockLeft(const QRect& frame, int panelWidth, int align, int offset);
// The panel's rectangle hidden behind the frame's docking edge.
QRect PlaceBehindRect(const QRect& frame, QSize panelSize, DockPlacement placement);
// The panel's rectangle once slid out without animation; the panel's
// current rectangle for the sides that do not slide without a delay.
QRect SlideOutRect(const QRect& frame, const QRect& panel, DockPlacement placement);

struct FollowResult {
  QRect panel;   // where the panel goes (unchanged when it stays)
  bool result = false;  // what FollowFrame answers
};
// Keeps a docked panel attached; docks an undocked bottom panel that came
// within reach. baseWidth: the main window's skin width (W0).
FollowResult FollowFrameRect(const QRect& frame, const QRect& panel, DockPlacement placement,
                             DockState& state, int baseWidth);

// The proposed rectangle of a dragged panel, snapped to the frame's edges.
QRect SnapDraggedRect(const QRect& frame, const QRect& proposed, int baseWidth);
// The offset defined for align left and right from the panel's position;
// 0 for the centred panel.
int DockOffsetFor(const QRect& frame, const QRect& panel, int align);
