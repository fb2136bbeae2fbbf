#pragma once
// The map panel's arithmetic: where its pieces go for a panel size, the
// outline of a border drag, and the panel's rectangle at the end of one.
#include <QPoint>
#include <QRect>

// Skin rectangles of the panel's pieces (origin (0, 0); the close button's
// relative to the title bar's top-left corner).
struct MapPanelSkin {
  QRect panel;   // kMapPanel: the skin size, also the least size
  QRect title;   // kMapTitleBar
  QRect close;   // kMapClose
  QRect left;    // kMapLeftBorder
  QRect right;   // kMapRightBorder
  QRect bottom;  // kMapBottomBorder
  QRect map;     // kMapBrowser
};

struct MapPanelLayout {
  QRect title, close, left, right, bottom, map;
};

// For a client of w x h. The map keeps its skin position.
MapPanelLayout LayoutMapPanel(const MapPanelSkin& skin, int w, int h);

// The outline while the border `edge` (a hit code 10..17) is dragged to the
// screen point `at`, starting from `rect`; never inside out.
QRect DragMapPanelOutline(const QRect& rect, int edge, const QPoint& at);

// The panel's rectangle at the release of a drag of `edge` with `outline`:
// a width below the skin width becomes the skin width by moving the right
// edge (right-hand codes 11, 14, 17) or the left edge (the others); a height
// below the skin height becomes the skin height by moving the bottom (codes
// 15, 16, 17) or the top (the others).
QRect FinishMapPanelResize(const QRect& outline, int edge, const QSize& skinSize);
