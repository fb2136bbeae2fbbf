// The map panel's layout and the end of a border drag.
#include <gtest/gtest.h>

#include "recordings/map/map_panel_layout.h"

namespace {

MapPanelSkin Skin() {
  MapPanelSkin s;
  s.panel = QRect(0, 0, 400, 300);
  s.title = QRect(0, 0, 400, 24);
  s.close = QRect(376, 4, 16, 16);  // relative to the title bar
  s.left = QRect(0, 24, 4, 268);
  s.right = QRect(396, 24, 4, 268);
  s.bottom = QRect(0, 292, 400, 8);
  s.map = QRect(4, 24, 392, 268);
  return s;
}

TEST(MapPanelLayout, PiecesFollowTheSize) {
  const struct {
    int w, h;
    MapPanelLayout expected;
  } cases[] = {
      {400, 300,
       {QRect(0, 0, 400, 24), QRect(376, 4, 16, 16), QRect(0, 0, 4, 300), QRect(396, 0, 4, 300),
        QRect(0, 292, 400, 8), QRect(4, 24, 392, 268)}},
      {640, 480,
       {QRect(0, 0, 640, 24), QRect(616, 4, 16, 16), QRect(0, 0, 4, 480), QRect(636, 0, 4, 480),
        QRect(0, 472, 640, 8), QRect(4, 24, 632, 448)}},
      {6, 20,  // smaller than the frame pieces: the map is empty, never negative
       {QRect(0, 0, 6, 24), QRect(-18, 4, 16, 16), QRect(0, 0, 4, 20), QRect(2, 0, 4, 20),
        QRect(0, 12, 6, 8), QRect(4, 24, 0, 0)}},
  };
  for (const auto& c : cases) {
    const MapPanelLayout l = LayoutMapPanel(Skin(), c.w, c.h);
    EXPECT_EQ(l.title, c.expected.title) << c.w;
    EXPECT_EQ(l.close, c.expected.close) << c.w;
    EXPECT_EQ(l.left, c.expected.left) << c.w;
    EXPECT_EQ(l.right, c.expected.right) << c.w;
    EXPECT_EQ(l.bottom, c.expected.bottom) << c.w;
    EXPECT_EQ(l.map, c.expected.map) << c.w;
  }
}

TEST(MapPanelLayout, DragOutline) {
  const QRect r(1000, 500, 400, 300);  // right 1400, bottom 800
  const struct {
    int edge;
    QPoint at;
    QRect outline;
  } cases[] = {
      {10, {900, 0}, QRect(900, 500, 500, 300)},         // left
      {11, {1500, 0}, QRect(1000, 500, 500, 300)},       // right
      {12, {0, 450}, QRect(1000, 450, 400, 350)},        // top
      {15, {0, 900}, QRect(1000, 500, 400, 400)},        // bottom
      {13, {950, 400}, QRect(950, 400, 450, 400)},       // top left
      {17, {1450, 850}, QRect(1000, 500, 450, 350)},     // bottom right
      {16, {1500, 900}, QRect(1400, 500, 0, 400)},       // bottom left past the right edge: empty width
      {14, {900, 1000}, QRect(1000, 800, 0, 0)},         // top right turned inside out: empty
  };
  for (const auto& c : cases) EXPECT_EQ(DragMapPanelOutline(r, c.edge, c.at), c.outline) << c.edge;
}

TEST(MapPanelLayout, FinishedDragKeepsTheLeastSize) {
  const QSize least(400, 300);
  const struct {
    QRect outline;
    int edge;
    QRect finished;
  } cases[] = {
      {QRect(100, 100, 500, 400), 17, QRect(100, 100, 500, 400)},  // large enough: as dragged
      {QRect(100, 100, 300, 400), 11, QRect(100, 100, 400, 400)},  // right: the right edge moves
      {QRect(100, 100, 300, 400), 14, QRect(100, 100, 400, 400)},
      {QRect(100, 100, 300, 400), 17, QRect(100, 100, 400, 400)},
      {QRect(100, 100, 300, 400), 10, QRect(0, 100, 400, 400)},    // left: the left edge moves
      {QRect(100, 100, 300, 400), 15, QRect(0, 100, 400, 400)},    // bottom: "every other code"
      {QRect(100, 100, 500, 200), 15, QRect(100, 100, 500, 300)},  // bottom: the bottom moves
      {QRect(100, 100, 500, 200), 16, QRect(100, 100, 500, 300)},
      {QRect(100, 100, 500, 200), 12, QRect(100, 0, 500, 300)},    // top: the top moves
      {QRect(100, 100, 500, 200), 11, QRect(100, 0, 500, 300)},
      {QRect(100, 100, 0, 0), 13, QRect(-300, -200, 400, 300)},    // both too small
  };
  for (const auto& c : cases)
    EXPECT_EQ(FinishMapPanelResize(c.outline, c.edge, least), c.finished) << c.edge << " " << c.outline.width();
}

}  // namespace
