#pragma once
// Where the frame and the panels docked under it go on a screen's available
// area at start. They stay one block under the frame when that block fits.
// When it is too tall, the panels leave the frame (undocked): a column at the
// frame's right when the screen is wide enough, else over the lower part of
// the picture, just above the bottom bar, so that the frame's bars and every
// panel stay whole on the screen. Rectangles in screen pixels; sizes are the
// skin's and never change here.
#include <QRect>
#include <optional>
#include <vector>

struct FitPanel {
  QSize size;
  int align = 0;   // the end of the frame's bottom edge (docking_geometry.h)
  int offset = 0;  // the docked offset kept for that end
};

struct FitPlan {
  QRect frame;
  // One entry per panel: where it stands once undocked; none while it stays
  // docked under the frame.
  std::vector<std::optional<QRect>> undocked;
};

// area: the screen's available geometry; frame: where the frame is now;
// barTop: the bottom bar's top in the frame; keepPlace: the frame's place
// was chosen by the user (remembered) and moves only as far as it must: with
// its panels when they fit under it, else on its own.
FitPlan FitFrameOnScreen(const QRect& area, const QRect& frame, const std::vector<FitPanel>& panels, int barTop,
                         bool keepPlace);

// The rectangle moved as little as it takes to lie inside the area; one
// larger than the area keeps its top left corner on it.
QRect KeepInside(const QRect& area, const QRect& rect);
