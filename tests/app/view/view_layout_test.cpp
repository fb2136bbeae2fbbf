// The main view's layout and border-drag arithmetic.
#include <gtest/gtest.h>

#include "app/view/view_layout.h"

namespace {

// A skin of 800 x 600 with 4-pixel borders, a 30-pixel title and a 60-pixel
// bottom bar.
ViewSkinRects Skin() {
  ViewSkinRects s;
  s.baseW = 800;
  s.baseH = 600;
  s.video0 = QRect(4, 30, 792, 510);
  s.bottomBar = QRect(0, 540, 800, 60);
  s.leftBorder = QRect(0, 0, 4, 600);
  s.rightBorder = QRect(796, 0, 4, 600);
  s.titleBar = QRect(0, 0, 800, 30);
  s.progress = QRect(10, 5, 770, 8);
  s.minimise = QRect(750, 6, 18, 18);
  s.close = QRect(772, 6, 18, 18);
  s.barChildren = {QRect(100, 20, 30, 30), QRect(300, 20, 40, 30)};
  return s;
}

TEST(ViewLayout, ThePictureKeepsSixteenToNine) {
  struct Case {
    int vw, vh;
    QRect picture;
  } cases[] = {
      {1280, 600, QRect(10 + 107, 30, 1066, 600)},  // bars at the sides
      {1280, 800, QRect(10, 30 + 40, 1280, 720)},   // bars above and below
      {1280, 720, QRect(10, 30, 1280, 720)},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureRect(10, 30, c.vw, c.vh, true), c.picture) << c.vw << "x" << c.vh;
  EXPECT_EQ(PictureRect(10, 30, 1280, 600, false), QRect(10, 30, 1280, 600));
}

TEST(ViewLayout, AtTheSkinWidthEveryBarControlSitsAtItsSkinPlace) {
  const ViewSkinRects s = Skin();
  const ViewLayout at = LayoutView(s, 800, 600, 60, true);
  EXPECT_EQ(at.barChildren, s.barChildren);
  EXPECT_EQ(at.bottomBar, QRect(0, 540, 800, 60));
  EXPECT_EQ(at.progress, s.progress);
  EXPECT_EQ(at.close, s.close);
  EXPECT_EQ(at.video1, QRect(4, 30, 792, 510));
  // Each two more pixels move them one to the right.
  for (int extra : {1, 2, 3, 4, 101}) {
    const ViewLayout wider = LayoutView(s, 800 + extra, 600, 60, true);
    EXPECT_EQ(wider.barChildren[0].topLeft(), QPoint(100 + extra / 2, 20)) << extra;
    EXPECT_EQ(wider.barChildren[1].size(), QSize(40, 30));
    // The progress slider's right end and the title buttons keep their
    // distance from the right.
    EXPECT_EQ(wider.progress.x() + wider.progress.width(), 780 + extra);
    EXPECT_EQ(wider.close.x(), 772 + extra);
    EXPECT_EQ(wider.rightBorder, QRect(796 + extra, 0, 4, 600));
    EXPECT_EQ(wider.titleBar.width(), 800 + extra);
  }
}

TEST(ViewLayout, AVideoAreaOf1280By600) {
  const ViewSkinRects s = Skin();
  const ViewLayout l = LayoutView(s, 1288, 690, 60, true);  // 1280 x 600 inside
  EXPECT_EQ(l.video0, QRect(4 + 107, 30, 1066, 600));
  EXPECT_EQ(l.video1, QRect(4, 30, 1280, 600));
}

TEST(BorderDrag, OutlineFollowsThePointerOnTheDraggedEdges) {
  const QRect w(100, 100, 800, 600);
  EXPECT_EQ(DragOutline(w, 11, {1000, 0}), QRect(100, 100, 900, 600));
  EXPECT_EQ(DragOutline(w, 13, {90, 80}), QRect(90, 80, 810, 620));
  EXPECT_EQ(DragOutline(w, 17, {50, 50}), QRect(100, 100, 0, 0)) << "never inverted";
  EXPECT_EQ(DragOutline(w, 15, {0, 750}), QRect(100, 100, 800, 650));
}

TEST(BorderDrag, TheSkinSizeIsTheLeastAndTheDraggedEdgeGivesWay) {
  const ViewSkinRects s = Skin();
  // Right border dragged left beyond the skin width: the left edge stays.
  const QRect right = FinishBorderDrag(DragOutline(QRect(100, 100, 800, 600), 11, {600, 0}), 11, s);
  EXPECT_EQ(right.x(), 100);
  EXPECT_GE(right.width(), 800);
  EXPECT_LE(right.width(), 802);
  // The left border the same way: the right edge stays (before the even-size
  // adjustment, which moves only the right edge).
  const QRect left = FinishBorderDrag(DragOutline(QRect(100, 100, 800, 600), 10, {700, 0}), 10, s);
  EXPECT_EQ(left.x(), 100);
  const QRect bottom = KeepMinimumSize(QRect(100, 100, 800, 200), 15, 800, 600);
  EXPECT_EQ(bottom, QRect(100, 100, 800, 600));
  const QRect top = KeepMinimumSize(QRect(100, 500, 800, 200), 12, 800, 600);
  EXPECT_EQ(top, QRect(100, 100, 800, 600));
}

TEST(BorderDrag, TheVideoAreaEndsEven) {
  const ViewSkinRects s = Skin();
  for (int w = 800; w < 820; ++w)
    for (int h = 600; h < 604; ++h) {
      const QRect r = FinishBorderDrag(QRect(0, 0, w, h), 17, s);
      const int vw = r.width() - 8, vh = r.height() - 30 - 60;
      EXPECT_EQ(vw % ((w - 8) % 2 == 0 ? 4 : 2), 0) << w;
      EXPECT_EQ(vh % 2, 0) << h;
      EXPECT_LE(r.width() - w, 2);
    }
}

}  // namespace
