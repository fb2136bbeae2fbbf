#pragma once
// Where the defog dialog draws its picture: the scale and the position of
// the picture's top-left corner in the picture area, as plain arithmetic.
#include <QPoint>
#include <QRect>
#include <QSize>

struct DefogView {
  double zoom = 0.5;  // display scale of the shown picture
  int panX = 0;       // picture area coordinates of the picture's corner
  int panY = 0;
};

inline constexpr double kDefogZoomStep = 0.1;
inline constexpr double kDefogZoomFloor = 0.2;

// The picture as wide as the area, at its left edge, centred vertically
// (the offset truncated towards zero). An empty picture keeps the view.
DefogView FitDefogView(const DefogView& view, QSize area, QSize picture);
// One step larger; there is no upper limit.
DefogView ZoomDefogViewIn(const DefogView& view);
// One step smaller, never below the floor.
DefogView ZoomDefogViewOut(const DefogView& view);
// One step larger or smaller about a point of the picture area: the point
// of the picture under it stays under it.
DefogView ZoomDefogViewAt(const DefogView& view, bool in, QPoint at);
// At least kDefogKeepVisible pixels of the picture (all of a smaller one)
// stay in the area each way, however far it was dragged or zoomed.
inline constexpr int kDefogKeepVisible = 64;
DefogView KeepDefogViewInArea(const DefogView& view, QSize area, QSize picture);
// Moved by the mouse's movement since the last step.
DefogView PanDefogView(const DefogView& view, QPoint from, QPoint to);
// The rectangle (picture area coordinates) the picture is stretched onto:
// zoom x its size, truncated, at the pan position.
QRect DefogTargetRect(const DefogView& view, QSize picture);
