// Where the full-screen control panel stands on monitors of any size and
// device pixel ratio, and how its controls close up on a narrow one.
#include <gtest/gtest.h>

#include <cmath>

#include "app/control_panel/control_panel_layout.h"

namespace {

const QSize kPanel(760, 92);

// A monitor as Qt reports it: its device size rounded to logical pixels.
QRect LogicalScreen(QPoint origin, QSize device, qreal ratio) {
  return QRect(origin, QSize(qRound(device.width() / ratio), qRound(device.height() / ratio)));
}

// Where a run of logical pixels ends on the monitor, as Qt maps a window.
int DeviceEnd(int offset, int length, qreal ratio) { return qRound(offset * ratio) + qRound(length * ratio); }

TEST(FullScreenPanelRect, WhollyOnTheMonitorAtAnySizeAndRatio) {
  struct Case {
    QPoint origin;
    QSize device;
    qreal ratio;
  };
  const Case cases[] = {
      {{0, 0}, {1920, 1080}, 1},    {{0, 0}, {1600, 1000}, 1.5}, {{0, 0}, {1600, 1000}, 1.75},
      {{0, 0}, {1366, 768}, 1.25},  {{0, 0}, {2560, 1440}, 2},   {{0, 0}, {3840, 2160}, 3},
      {{0, 0}, {1280, 800}, 2},     {{0, 0}, {640, 480}, 1},     {{1920, 0}, {1600, 1000}, 1.5},
      {{0, 0}, {1366, 768}, 2},     {{0, 0}, {1000, 90}, 1},
  };
  for (const Case& c : cases) {
    const QRect screen = LogicalScreen(c.origin, c.device, c.ratio);
    const QRect r = FullScreenPanelRect(screen, kPanel, c.ratio);
    SCOPED_TRACE(::testing::Message() << c.device.width() << "x" << c.device.height() << " at " << c.ratio);
    EXPECT_TRUE(screen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_EQ(r.width(), std::min(kPanel.width(), screen.width()));
    EXPECT_EQ(r.height(), std::min(kPanel.height(), screen.height()));
    // In device pixels: within the monitor, and at most a logical pixel
    // above its bottom edge.
    const int bottom = DeviceEnd(r.y() - screen.y(), r.height(), c.ratio);
    EXPECT_LE(bottom, c.device.height());
    EXPECT_LE(c.device.height() - bottom, std::ceil(c.ratio));
    EXPECT_LE(DeviceEnd(r.x() - screen.x(), r.width(), c.ratio), c.device.width());
    // Centred.
    EXPECT_LE(std::abs((r.x() - screen.x()) - (screen.right() - r.right())), 2);
  }
}

// The skin's panel: background and progress track, the speed reading on
// the left, the transport buttons in the middle, volume, rate and the rate
// label on the right.
const PanelItem kItems[] = {
    {{0, 0, 760, 92}, PanelAnchor::Stretch},  {{16, 8, 728, 18}, PanelAnchor::Stretch},
    {{16, 40, 104, 44}, PanelAnchor::Left},   {{122, 52, 44, 20}, PanelAnchor::Left},
    {{228, 42, 40, 40}, PanelAnchor::Centre}, {{276, 38, 48, 48}, PanelAnchor::Centre},
    {{540, 42, 40, 40}, PanelAnchor::Centre}, {{614, 45, 100, 16}, PanelAnchor::Right},
    {{716, 64, 36, 22}, PanelAnchor::Right},
};

TEST(LayOutControlPanel, ControlsCloseUpWithoutOverlapping) {
  // At the skin's width nothing moves.
  const ControlPanelLayout same = LayOutControlPanel(kItems, 760, 760);
  for (std::size_t i = 0; i < std::size(kItems); ++i) EXPECT_EQ(same.places[i], kItems[i].skin) << i;
  EXPECT_TRUE(same.backdrop.empty());

  struct Case {
    int width;
    bool speedShown;
  };
  for (const Case c : {Case{720, true}, {706, true}, {705, false}, {640, false}, {560, false}}) {
    SCOPED_TRACE(c.width);
    const ControlPanelLayout layout = LayOutControlPanel(kItems, 760, c.width);
    const std::vector<QRect>& r = layout.places;
    EXPECT_EQ(r[0], QRect(0, 0, c.width, 92));
    EXPECT_EQ(r[1].left(), 16);
    EXPECT_EQ(r[1].right(), c.width - 17);  // the track keeps its margins
    QRect left, centre, right;
    for (std::size_t i = 2; i < std::size(kItems); ++i) {
      EXPECT_EQ(r[i].size(), kItems[i].skin.size());
      EXPECT_EQ(r[i].y(), kItems[i].skin.y());
      (kItems[i].anchor == PanelAnchor::Left ? left : kItems[i].anchor == PanelAnchor::Centre ? centre : right) |=
          r[i];
    }
    EXPECT_EQ(right.right(), c.width - 9);  // the right group keeps its margin
    EXPECT_GE(centre.left(), c.speedShown ? left.right() + 1 + kPanelGroupGap : 16);
    // The right group's icons keep their room before it.
    EXPECT_LE(centre.right() + 1 + 34, right.left());
    // The speed reading stays, or goes out of sight past the right edge.
    EXPECT_EQ(left.left() < c.width, c.speedShown);

    // The picture's pieces go with their groups: the wells and icons stay
    // behind their controls, and the right edge ends the panel.
    ASSERT_EQ(layout.backdrop.size(), 3u);
    const PanelBackdropPiece& leftPiece = layout.backdrop[0];
    const PanelBackdropPiece& centrePiece = layout.backdrop[1];
    const PanelBackdropPiece& rightPiece = layout.backdrop[2];
    EXPECT_EQ(leftPiece.target, 0);
    EXPECT_EQ(leftPiece.width, c.speedShown ? 166 : 16);
    EXPECT_EQ(centrePiece.target - centrePiece.source, centre.left() - 228);
    EXPECT_EQ(rightPiece.target - rightPiece.source, right.left() - 614);
    EXPECT_EQ(rightPiece.source + rightPiece.width, 760);
    EXPECT_EQ(rightPiece.target + rightPiece.width, c.width);
    // The fill column is plain picture between the left and centre groups.
    EXPECT_GE(layout.fillColumn, 166);
    EXPECT_LT(layout.fillColumn, 228);
  }
}

}  // namespace
