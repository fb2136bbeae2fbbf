#include "imagetools/defog_view.h"

#include <algorithm>
#include <cmath>

DefogView FitDefogView(const DefogView& view, QSize area, QSize picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return view;
  DefogView fitted = view;
  fitted.zoom = static_cast<double>(area.width()) / picture.width();
  fitted.panX = 0;
  // An 800 x 600 area and a 1600 x 1000 picture give zoom 0.5 and panY (600 - 500) / 2 = 50; a
  // picture height of 1400 gives -50.
  fitted.panY = static_cast<int>((area.height() - fitted.zoom * picture.height()) / 2);
  return fitted;
}

DefogView ZoomDefogViewIn(const DefogView& view) {
  DefogView zoomed = view;
  zoomed.zoom += kDefogZoomStep;
  return zoomed;
}

DefogView ZoomDefogViewAt(const DefogView& view, bool in, QPoint at) {
  DefogView zoomed = in ? ZoomDefogViewIn(view) : ZoomDefogViewOut(view);
  if (view.zoom <= 0) return zoomed;
  const double ratio = zoomed.zoom / view.zoom;
  zoomed.panX = static_cast<int>(std::lround(at.x() - (at.x() - view.panX) * ratio));
  zoomed.panY = static_cast<int>(std::lround(at.y() - (at.y() - view.panY) * ratio));
  return zoomed;
}

DefogView KeepDefogViewInArea(const DefogView& view, QSize area, QSize picture) {
  if (picture.isEmpty() || area.isEmpty()) return view;
  const QRect shown = DefogTargetRect(view, picture);
  const int keepW = std::min(kDefogKeepVisible, shown.width()), keepH = std::min(kDefogKeepVisible, shown.height());
  DefogView kept = view;
  kept.panX = std::clamp(view.panX, keepW - shown.width(), area.width() - keepW);
  kept.panY = std::clamp(view.panY, keepH - shown.height(), area.height() - keepH);
  return kept;
}

DefogView ZoomDefogViewOut(const DefogView& view) {
  DefogView zoomed = view;
  zoomed.zoom -= kDefogZoomStep;
  if (zoomed.zoom < kDefogZoomFloor) zoomed.zoom = kDefogZoomFloor;
  return zoomed;
}

DefogView PanDefogView(const DefogView& view, QPoint from, QPoint to) {
  DefogView moved = view;
  moved.panX += to.x() - from.x();
  moved.panY += to.y() - from.y();
  return moved;
}

QRect DefogTargetRect(const DefogView& view, QSize picture) {
  return QRect(view.panX, view.panY, static_cast<int>(view.zoom * picture.width()),
               static_cast<int>(view.zoom * picture.height()));
}
