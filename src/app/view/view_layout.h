#pragma once
// The main view's layout arithmetic: where every piece goes for a client
// size, the picture window kept at 16:9, and the frame rectangle a border
// drag gives (the skin's minimum size, an even video area). Rectangles are
// QRects; "right" below means left + width.
#include <QRect>
#include <vector>

// Skin rectangles the layout starts from (copied when the controls are built).
struct ViewSkinRects {
  QRect video0;       // kVideo0: its top is the video area's top
  QRect bottomBar;    // kBottomBar
  QRect leftBorder;   // kLeftBorder
  QRect rightBorder;  // kRightBorder
  QRect titleBar;     // kTitleBar
  QRect progress;     // kProgress, in the bottom bar
  QRect minimise;     // kMinimise, in the title bar
  QRect close;        // kClose, in the title bar
  std::vector<QRect> barChildren;  // bottom-bar controls that move with the centre
  int baseW = 0, baseH = 0;        // the skin's main window size
};

struct ViewLayout {
  QRect bottomBar, video0, video1, leftBorder, rightBorder, titleBar, progress, minimise, close;
  std::vector<QRect> barChildren;
};

// The picture window inside a video area at (left, top) of vw x vh; with
// keepAspect it is the largest 16:9 rectangle, centred.
QRect PictureRect(int left, int top, int vw, int vh, bool keepAspect);

// Every piece for a client of cw x ch; barHeight: the bottom bar's height.
ViewLayout LayoutView(const ViewSkinRects& skin, int cw, int ch, int barHeight, bool keepAspect);

// The outline while a border is dragged: the window rectangle with the
// edges of hit code `edge` (10..17) moved to the cursor, never inverted.
QRect DragOutline(const QRect& window, int edge, QPoint cursor);
// The outline no smaller than the skin's size: the dragged edge gives way.
QRect KeepMinimumSize(QRect outline, int edge, int baseW, int baseH);
// The frame rectangle at the end of a drag: the minimum size, then the video
// area's width a multiple of 4 (from an even start) and its height even.
QRect FinishBorderDrag(const QRect& outline, int edge, const ViewSkinRects& skin);
