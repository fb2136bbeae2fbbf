// Where the frame and its docked panels go on screens of common sizes.
#include <gtest/gtest.h>

#include "app/view/screen_fit.h"
#include "recordings/docking/docking_geometry.h"
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QRect& r) {
  return os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QRect& r, std::ostream* os) { *os << r; }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << ',' << p.y(); }

namespace {

// The shipped skin's sizes: a 1032 x 696 frame whose bottom bar starts at
// 608, a 512 x 340 list panel at the left end and a 520 x 340 map panel at
// the right end.
constexpr int kBarTop = 608;
const QSize kFrame(1032, 696);
const std::vector<FitPanel> kPanels = {{QSize(512, 340), kAlignLeft, 0}, {QSize(520, 340), kAlignRight, 0}};

bool Inside(const QRect& area, const QRect& r) { return area.contains(r); }

TEST(ScreenFit, EveryScreenSizeKeepsTheBarsAndPanelsWholeOnTheScreen) {
  struct Case {
    QRect area;
    bool docked;  // the panels stay under the frame
  } cases[] = {
      {QRect(0, 0, 1920, 1080), true},   {QRect(0, 0, 1920, 1200), true},  {QRect(0, 27, 1920, 1053), true},
      {QRect(0, 0, 1600, 1000), false},  {QRect(0, 0, 1366, 768), false},  {QRect(0, 32, 1366, 736), false},
      {QRect(1920, 0, 1600, 1000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    // The frame as the view first put it: at the top left of the screen.
    const FitPlan plan = FitFrameOnScreen(c.area, QRect(c.area.topLeft(), kFrame), kPanels, kBarTop, false);
    EXPECT_TRUE(Inside(c.area, plan.frame));
    const QRect titleBar(plan.frame.topLeft(), QSize(kFrame.width(), 32));
    const QRect bottomBar(plan.frame.x(), plan.frame.y() + kBarTop, kFrame.width(), kFrame.height() - kBarTop);
    std::vector<QRect> panels;
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
      EXPECT_EQ(!plan.undocked[i], c.docked);
      const QRect docked(BottomDockLeft(plan.frame, kPanels[i].size.width(), kPanels[i].align, 0),
                         plan.frame.y() + plan.frame.height(), kPanels[i].size.width(), kPanels[i].size.height());
      const QRect panel = plan.undocked[i].value_or(docked);
      EXPECT_EQ(panel.size(), kPanels[i].size);
      EXPECT_TRUE(Inside(c.area, panel)) << panel;
      EXPECT_FALSE(panel.intersects(titleBar)) << panel;
      EXPECT_FALSE(panel.intersects(bottomBar)) << panel;
      panels.push_back(panel);
    }
    EXPECT_FALSE(panels[0].intersects(panels[1]));
  }
}

TEST(ScreenFit, ABlockThatFitsIsCentredAndARememberedPlaceMovesOnlyOntoTheScreen) {
  const QRect area(0, 0, 1920, 1200);
  // Centred: the frame with the panels' 340 pixels under it.
  EXPECT_EQ(FitFrameOnScreen(area, QRect(QPoint(0, 0), kFrame), kPanels, kBarTop, false).frame.topLeft(),
            QPoint(444, 82));
  // A remembered place that fits stays; one whose panels run past the
  // bottom moves up just enough; one off the left edge comes back onto it.
  struct Case {
    QPoint remembered, placed;
  } cases[] = {{QPoint(100, 50), QPoint(100, 50)}, {QPoint(800, 400), QPoint(800, 164)},
               {QPoint(-300, 10), QPoint(0, 10)}};
  for (const Case& c : cases) {
    const FitPlan plan = FitFrameOnScreen(area, QRect(c.remembered, kFrame), kPanels, kBarTop, true);
    EXPECT_EQ(plan.frame.topLeft(), c.placed) << c.remembered.x() << ',' << c.remembered.y();
    EXPECT_FALSE(plan.undocked[0] || plan.undocked[1]);
  }
  // The frame alone (panels undocked or hidden) keeps a place that fits.
  const QRect small(0, 0, 1366, 768);
  EXPECT_EQ(FitFrameOnScreen(small, QRect(QPoint(300, 60), kFrame), {}, kBarTop, true).frame.topLeft(),
            QPoint(300, 60));
  EXPECT_EQ(FitFrameOnScreen(small, QRect(QPoint(300, 200), kFrame), {}, kBarTop, true).frame.topLeft(),
            QPoint(300, 72));
}

TEST(ScreenFit, ARememberedFrameStaysWhereItFitsAloneAndThePanelsGoAroundIt) {
  struct Case {
    QRect area;
    QPoint remembered, frame;
    QPoint list, map;  // the undocked panels' places
  } cases[] = {
      // Room at the right of the frame; then only at its left.
      {QRect(0, 0, 1600, 1000), QPoint(12, 8), QPoint(12, 8), QPoint(1044, 8), QPoint(1044, 348)},
      {QRect(0, 0, 1600, 1000), QPoint(900, 500), QPoint(568, 304), QPoint(48, 304), QPoint(48, 644)},
      // No room beside: over the picture, above the bottom bar.
      {QRect(0, 0, 1366, 768), QPoint(12, 8), QPoint(12, 8), QPoint(12, 276), QPoint(524, 276)},
      {QRect(0, 0, 1366, 768), QPoint(600, 300), QPoint(334, 72), QPoint(334, 340), QPoint(846, 340)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    const FitPlan plan = FitFrameOnScreen(c.area, QRect(c.remembered, kFrame), kPanels, kBarTop, true);
    EXPECT_EQ(plan.frame.topLeft(), c.frame);
    ASSERT_TRUE(plan.undocked[0] && plan.undocked[1]);
    EXPECT_EQ(plan.undocked[0]->topLeft(), c.list);
    EXPECT_EQ(plan.undocked[1]->topLeft(), c.map);
  }
}

TEST(ScreenFit, KeepInsideMovesAsLittleAsItTakes) {
  const QRect area(0, 0, 800, 600);
  EXPECT_EQ(KeepInside(area, QRect(100, 100, 50, 50)), QRect(100, 100, 50, 50));
  EXPECT_EQ(KeepInside(area, QRect(780, 590, 50, 50)), QRect(750, 550, 50, 50));
  EXPECT_EQ(KeepInside(area, QRect(-20, -5, 50, 50)), QRect(0, 0, 50, 50));
  // Larger than the area: its top left corner on it.
  EXPECT_EQ(KeepInside(area, QRect(100, 100, 900, 700)), QRect(0, 0, 900, 700));
}

}  // namespace
