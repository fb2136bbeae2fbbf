#pragma once
// Where the full-screen control panel stands and how its controls close up
// on a monitor narrower than the skin's panel. Pure arithmetic in logical
// pixels; no widgets.
#include <QRect>
#include <QSize>
#include <span>
#include <vector>

// Centred at the bottom of `screen` (a monitor as Qt gives it, in logical
// pixels), no larger than the monitor, and wholly on it in device pixels
// at `ratio`: Qt rounds a monitor's device size to whole logical pixels,
// so at a fractional ratio the last logical row may be partly off the
// monitor and is left free.
QRect FullScreenPanelRect(const QRect& screen, const QSize& panel, qreal ratio);

// How a control keeps its place when the panel is narrower than the skin's:
// the left group stays, the right group and the centre group (the transport
// buttons) move with the right edge, and a stretched control (the
// background, the progress track) loses the difference in width.
enum class PanelAnchor { Left, Centre, Right, Stretch };

struct PanelItem {
  QRect skin;  // in the skin's panel
  PanelAnchor anchor;
};

// Free pixels kept between two groups that had to close up.
inline constexpr int kPanelGroupGap = 8;

// Columns of the skin's panel picture drawn elsewhere in a narrower panel.
struct PanelBackdropPiece {
  int source;  // first column in the picture
  int width;
  int target;  // first column in the panel
};

struct ControlPanelLayout {
  // The items' rectangles, in the order given. When the three groups do not
  // fit side by side, the left group gives way: its rectangles lie past the
  // right edge, out of sight.
  std::vector<QRect> places;
  // The picture behind them (its wells, icons and tracks go with their
  // controls): column fillColumn stretched over the whole width, then the
  // pieces in order. No pieces at the skin's width: the picture as it is.
  int fillColumn = 0;
  std::vector<PanelBackdropPiece> backdrop;
};

ControlPanelLayout LayOutControlPanel(std::span<const PanelItem> items, int skinWidth, int width);
