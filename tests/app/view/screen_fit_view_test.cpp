// The real frame and panels on the screen the test runs with (the offscreen
// screen's size comes from the test's registration): the frame's bars and
// every panel, with its own bar, stand whole on the screen, and a place the
// user left that fits is kept.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <ostream>

#include "app/real_view_fixture.h"
#include "app/view/view_ids.h"
#include "platform/command_ids.h"
#include "platform/message_ids.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

class ScreenFitView : public RealViewTest {
 protected:
  void Drain() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  std::vector<CSlideSon*> Panels() { return {&view->ListPanel(), &view->MapPanel()}; }
  // The frame's title bar and bottom bar on the screen.
  QRect Bar(ViewLabel which) {
    const QWidget& bar = view->Label(which);
    return QRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());
  }
  // barsFree: the panels were placed at start, not left by the user.
  void ExpectAllOnScreen(bool barsFree) {
    const QRect area = Area();
    EXPECT_TRUE(area.contains(frame.frameGeometry()));
    for (CSlideSon* panel : Panels()) {
      SCOPED_TRACE(panel->objectName().toStdString());
      ASSERT_TRUE(panel->isVisible());
      const QRect r = panel->frameGeometry();
      EXPECT_TRUE(area.contains(r)) << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
      if (!barsFree) continue;
      // The panels stand above the frame: they must leave its bars free.
      EXPECT_FALSE(r.intersects(Bar(kLblTitleBar)));
      EXPECT_FALSE(r.intersects(Bar(kLblBottomBar)));
    }
    if (barsFree) {
      EXPECT_FALSE(view->ListPanel().frameGeometry().intersects(view->MapPanel().frameGeometry()));
    }
    // The list panel's own bar: its trips toggle can be clicked.
    if (QToolButton* trips = view->ListPanel().TripsButton()) {
      EXPECT_TRUE(trips->isVisible());
      EXPECT_TRUE(area.contains(QRect(trips->mapToGlobal(QPoint(0, 0)), trips->size())));
    }
  }
};

TEST_F(ScreenFitView, TheFrameAndEveryPanelStandWholeOnTheScreen) {
  Drain();
  ExpectAllOnScreen(true);
  // Where the frame and the panels fit one under the other, they stay docked.
  const int block = frame.height() + view->ListPanel().height();
  for (CSlideSon* panel : Panels()) {
    EXPECT_EQ(panel->Docked(), block <= Area().height());
    // Undocked for want of room, not by the user: remembered docked.
    EXPECT_EQ(panel->PlacedForScreen(), !panel->Docked());
    panel->BeginDrag();
    panel->EndDrag();
    EXPECT_FALSE(panel->PlacedForScreen()) << "a drag makes the place the user's";
  }
}

TEST_F(ScreenFitView, APlaceThatFitsIsKeptAndOneThatDoesNotMovesOntoTheScreen) {
  Drain();
  const QPoint kept = Area().topLeft() + QPoint(12, 8);
  frame.move(kept);
  Drain();
  view->FitOnScreen(true);
  Drain();
  EXPECT_EQ(frame.pos(), kept);
  ExpectAllOnScreen(true);
  // Past the bottom right corner: with the panels under it, moved back just
  // as far as it takes; an arrangement that cannot fit is made afresh.
  frame.move(Area().bottomRight() - QPoint(200, 100));
  Drain();
  view->FitOnScreen(true);
  Drain();
  if (view->ListPanel().Docked()) {
    EXPECT_EQ(frame.x() + frame.width(), Area().x() + Area().width());
  }
  ExpectAllOnScreen(true);
}

TEST_F(ScreenFitView, APanelClosedAndShownAgainComesBackWhereItStoodAtStart) {
  Drain();
  struct Case {
    CSlideSon* panel;
    int close;     // the command of the panel's own close button
    int show;      // the view's command that shows it again
    std::uint32_t timer;
  } cases[] = {
      {&view->ListPanel(), ID_LIST_CLOSE, ID_SHOW_LIST, TIMER_SHOW_LIST},
      {&view->MapPanel(), ID_MAP_CLOSE, ID_MAP, TIMER_SHOW_MAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel->objectName().toStdString());
    const QRect framePlace = frame.frameGeometry(), panelPlace = c.panel->frameGeometry();
    const bool docked = c.panel->Docked(), forScreen = c.panel->PlacedForScreen();
    SendMessage(c.panel->Handle(), WM_COMMAND, c.close);
    ASSERT_FALSE(c.panel->isVisible());
    view->OnCommand(c.show);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->Timers().IsRunning(c.timer); }));
    Drain();
    EXPECT_EQ(frame.frameGeometry(), framePlace);
    EXPECT_EQ(c.panel->frameGeometry(), panelPlace);
    EXPECT_EQ(c.panel->Docked(), docked);
    EXPECT_EQ(c.panel->PlacedForScreen(), forScreen);
    ExpectAllOnScreen(true);
  }
}

}  // namespace
