// Full screen and the control panel on real widgets (offscreen): entering
// and leaving, the monitor nearest the frame, the bottom strip, the
// five-second auto-hide, the panel's commands, slider notifications and keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "app/control_panel/playback_control_dialog.h"
#include "app/playback/scripted_player.h"
#include "app/video/full_screen.h"
#include "app/video/movie_wnd_dlg.h"
#include "platform/message_ids.h"
#include "skin/res_storage.h"
#include "support/built_skin.h"
#include "support/message_recorder.h"
#include "support/test_paths.h"

namespace {

const QRect kLeftScreen(0, 0, 1600, 1200);
const QRect kRightScreen(1600, 0, 1920, 1080);

TEST(NearestScreenArea, OverlapFirstThenDistance) {
  const QList<QRect> screens{kLeftScreen, kRightScreen};
  struct Case {
    QRect window;
    QRect expected;
  };
  const Case cases[] = {
      {{100, 100, 800, 600}, kLeftScreen},
      {{1700, 50, 800, 600}, kRightScreen},
      {{1300, 100, 800, 600}, kRightScreen},  // more of it on the right
      {{1200, 100, 800, 600}, kLeftScreen},   // as much on each: the first
      {{1000, 100, 800, 600}, kLeftScreen},
      {{4000, 200, 300, 200}, kRightScreen},  // off every screen: the closest
      {{-900, 1500, 300, 200}, kLeftScreen},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestScreenArea(c.window, screens), c.expected) << c.window.x();
  EXPECT_TRUE(NearestScreenArea({0, 0, 10, 10}, {}).isNull());
}


class FullScreenTest : public BuiltSkinTest {
 protected:
  void SetUp() override {
    frame.setWindowFlags(Qt::FramelessWindowHint);
    frame.setGeometry(kFrame);
    video0.SetOwner(view.Handle(), 0);
    video1.SetOwner(view.Handle(), 1);
    Layout();
    panel.Build(view.Handle(), *storage, kLeftScreen.size());
    panel.SetViewSliders(viewProgress.Handle(), viewVolume.Handle(), viewRate.Handle());
    panel.onLeaveFullScreen = [this] { fullScreen.LeaveFullScreen(); };
    video0.SetFullScreenSwitch(&fullScreen);
    video1.SetFullScreenSwitch(&fullScreen);
    frame.show();
    for (QWidget* w : {&mapPanel, &defog, &listPanel}) w->resize(200, 100);
    QApplication::processEvents();
  }

  void Layout() {
    ++layouts;
    video0.setGeometry(10, 30, 400, 300);
    video1.setGeometry(420, 30, 300, 300);
  }
  void Open() {
    ASSERT_TRUE(player.Open("/card/", "0101123000012.mp4"));
    player.SetShowOnPrimary(true);
  }
  void DoubleClick(MovieWndDlg& window) { QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(50, 50)); }
  void MoveOver(QWidget& widget, int y) {
    QMouseEvent move(QEvent::MouseMove, QPointF(100, y), widget.mapToGlobal(QPointF(100, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
  }
  void Key(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(&widget, &event);
  }

  const QRect kFrame{100, 80, 800, 600};
  QWidget frame;
  MovieWndDlg video0{&frame};
  MovieWndDlg video1{&frame};
  MessageRecorder view;
  MessageRecorder viewProgress, viewVolume, viewRate;  // stand for the view's sliders
  PlaybackControlDialog panel{&frame};
  QWidget mapPanel, defog, listPanel;
  ScriptedPlayer player;
  int layouts = 0;
  FullScreenSwitch fullScreen{FullScreenParts{&frame, &video0, &video1, &panel, &mapPanel, &defog, &listPanel, &player,
                                              [this] { Layout(); },
                                              [] { return QList<QRect>{kLeftScreen, kRightScreen}; }}};
};

TEST_F(FullScreenTest, EnterAndLeaveRestoreTheFrameAndThePanels) {
  struct Case {
    bool map, defog, list;
  };
  Open();
  for (const Case& c : {Case{false, false, true}, Case{true, true, true}, Case{false, true, false}}) {
    mapPanel.setVisible(c.map);
    defog.setVisible(c.defog);
    listPanel.setVisible(c.list);
    const int layoutsBefore = layouts;
    DoubleClick(video0);
    EXPECT_EQ(fullScreen.Channel(), 0);
    EXPECT_EQ(video0.fullScreen, 1);
    EXPECT_EQ(frame.geometry(), kLeftScreen);
    EXPECT_EQ(video0.geometry(), QRect(0, 0, 1600, 1200));
    EXPECT_FALSE(video1.isVisible());
    EXPECT_FALSE(mapPanel.isVisible() || defog.isVisible() || listPanel.isVisible());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(player.calls.last(), "FullScreen 1");

    DoubleClick(video0);
    EXPECT_EQ(fullScreen.Channel(), kNoFullScreen);
    EXPECT_EQ(video0.fullScreen, 0);
    EXPECT_EQ(frame.geometry(), kFrame);
    EXPECT_EQ(layouts, layoutsBefore + 1);
    EXPECT_EQ(video0.geometry(), QRect(10, 30, 400, 300));
    EXPECT_TRUE(video1.isVisible());
    EXPECT_EQ(mapPanel.isVisible(), c.map);
    EXPECT_EQ(defog.isVisible(), c.defog);
    EXPECT_EQ(listPanel.isVisible(), c.list);
    EXPECT_EQ(player.calls.last(), "FullScreen 0");
  }
}

TEST_F(FullScreenTest, FullScreenCoversTheMonitorTheFrameStandsOn) {
  const QRect onRight(1900, 100, 800, 600);
  frame.setGeometry(onRight);
  Open();
  DoubleClick(video0);
  EXPECT_EQ(frame.geometry(), kRightScreen);
  EXPECT_EQ(fullScreen.Area().left(), 1600);
  EXPECT_EQ(fullScreen.Area().width(), 1920);
  // The panel waits centred at the bottom of that monitor.
  EXPECT_EQ(panel.x(), 1600 + (1920 - panel.width()) / 2);
  EXPECT_EQ(panel.geometry().bottom(), 1079);
  fullScreen.LeaveFullScreen();
  EXPECT_EQ(frame.geometry(), onRight);
}

TEST_F(FullScreenTest, OnANarrowMonitorThePanelFitsAndItsControlsCloseUp) {
  const QPoint speedAtSkin = panel.SpeedLabel().pos();
  const QSize skinSize = panel.size();
  for (const int width : {640, 700, 1600}) {
    SCOPED_TRACE(width);
    panel.SetFullScreenArea({0, 0, width, 480});
    panel.PlaceForFullScreen();
    EXPECT_TRUE(QRect(0, 0, width, 480).contains(panel.geometry()));
    EXPECT_EQ(panel.width(), std::min(width, skinSize.width()));
    EXPECT_EQ(panel.Background().size(), panel.size());
    // Every control in sight lies wholly inside the panel, and none covers
    // another (play and pause, km/h and mph share a place: the view shows
    // one of each pair).
    std::vector<QRect> shown;
    for (QWidget* control : panel.findChildren<QWidget*>()) {
      if (control == &panel.Background() || !control->isVisibleTo(&panel)) continue;
      const QRect r(control->mapTo(&panel, QPoint(0, 0)), control->size());
      if (r.left() >= panel.width()) continue;  // gave way
      EXPECT_TRUE(panel.rect().contains(r)) << control->metaObject()->className() << " " << r.x();
      for (const QRect& other : shown)
        EXPECT_TRUE(other == r || !other.intersects(r)) << r.x() << " and " << other.x();
      shown.push_back(r);
    }
  }
  // Back on a wide monitor every control is where the skin has it.
  EXPECT_EQ(panel.SpeedLabel().pos(), speedAtSkin);
  EXPECT_EQ(panel.size(), skinSize);
}

TEST_F(FullScreenTest, NothingHappensOutsideFullScreenWithoutAPicture) {
  DoubleClick(video0);  // black picture, not in full screen
  DoubleClick(video1);
  Key(video0, QEvent::KeyRelease, Qt::Key_Escape);
  Key(panel, QEvent::KeyRelease, Qt::Key_Escape);
  fullScreen.LeaveFullScreen();
  EXPECT_EQ(fullScreen.Channel(), kNoFullScreen);
  EXPECT_EQ(frame.geometry(), kFrame);
  EXPECT_EQ(layouts, 1);
  // Open but not drawn yet: no full screen either.
  ASSERT_TRUE(player.Open("/card/", "0101123000012.mp4"));
  DoubleClick(video0);
  EXPECT_EQ(fullScreen.Channel(), kNoFullScreen);
}

TEST_F(FullScreenTest, EscLeavesAndAnEndedRecordingLeavesOnDoubleClick) {
  Open();
  DoubleClick(video0);
  Key(video0, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_EQ(fullScreen.Channel(), kNoFullScreen);
  EXPECT_EQ(frame.geometry(), kFrame);

  DoubleClick(video0);
  player.Close();  // the recording ended or was stopped: still full screen
  EXPECT_EQ(frame.geometry(), kLeftScreen);
  DoubleClick(video0);
  EXPECT_EQ(fullScreen.Channel(), kNoFullScreen);
  EXPECT_EQ(video0.fullScreen, 0);
  EXPECT_EQ(frame.geometry(), kFrame);
}

TEST_F(FullScreenTest, BottomStripShowsThePanelWhichHidesWhenTheCursorIsHigher) {
  Open();
  DoubleClick(video0);
  MoveOver(video0, 1200 - 71);
  EXPECT_FALSE(panel.isVisible());
  MoveOver(video0, 1200 - 70);
  ASSERT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.AutoHideRunning());
  // The cursor rests in the strip: the panel stays, check after check.
  QPoint cursor(800, 1190);
  panel.cursorPos = [&] { return cursor; };
  for (int check = 0; check < 3; ++check) {
    panel.OnAutoHideTimer();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.AutoHideRunning());
  }
  // Moved higher, beside the panel: hidden at the next check, the timer
  // stopped.
  cursor = QPoint(100, 1200 - 71);
  EXPECT_TRUE(panel.isVisible());
  panel.OnAutoHideTimer();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.AutoHideRunning());
  // Outside full screen the strip shows nothing.
  fullScreen.LeaveFullScreen();
  MoveOver(video0, 299);
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(FullScreenTest, TheHideDelayCountsFromTheMomentThePointerLeaves) {
  using Panel = PlaybackControlDialog;
  Open();
  DoubleClick(video0);
  QPoint cursor(100, 1195);
  panel.cursorPos = [&] { return cursor; };
  // The timer is a coarse one: its remaining time is good to 5 %.
  // The pointer rests in the strip beside the panel for a while, then goes up.
  MoveOver(video0, 1195);
  ASSERT_TRUE(panel.isVisible());
  QTest::qWait(1200);
  cursor = QPoint(100, 500);
  MoveOver(video0, 500);
  EXPECT_GT(panel.AutoHideRemainingMs(), Panel::kAutoHideMs - 500);
  // Further moves up there do not put the hiding off.
  QTest::qWait(1200);
  MoveOver(video0, 400);
  EXPECT_LT(panel.AutoHideRemainingMs(), Panel::kAutoHideMs - 500);
  panel.OnAutoHideTimer();
  EXPECT_FALSE(panel.isVisible());

  // The same for a pointer that rested on the panel and leaves its window.
  MoveOver(video0, 1195);
  ASSERT_TRUE(panel.isVisible());
  MoveOver(panel, 5);
  QTest::qWait(1200);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&panel, &leave);
  EXPECT_GT(panel.AutoHideRemainingMs(), Panel::kAutoHideMs - 500);

  // A pointer resting on the panel above the strip keeps it, check after check.
  cursor = panel.geometry().topLeft() + QPoint(panel.width() / 2, 5);
  ASSERT_LT(cursor.y(), 1200 - Panel::kBottomStrip);
  for (int check = 0; check < 2; ++check) panel.OnAutoHideTimer();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.AutoHideRunning());
}

TEST_F(FullScreenTest, LeavingHidesThePanel) {
  Open();
  DoubleClick(video0);
  MoveOver(video0, 1199);
  ASSERT_TRUE(panel.isVisible());
  Key(panel, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.AutoHideRunning());
  EXPECT_EQ(frame.geometry(), kFrame);
}

TEST_F(FullScreenTest, PanelForwardsItsSliders) {
  struct Case {
    CSliderCtrlEx* slider;
    int code;
    WindowHandle forwardedTo;  // 0: not forwarded
  };
  const Case cases[] = {
      {&panel.ProgressSlider(), 5, 0},
      {&panel.ProgressSlider(), 8, viewProgress.Handle()},
      {&panel.VolumeSlider(), 5, 0},
      {&panel.VolumeSlider(), 8, viewVolume.Handle()},
      {&panel.RateSlider(), 5, viewRate.Handle()},
      {&panel.RateSlider(), 8, viewRate.Handle()},
  };
  for (const Case& c : cases) {
    view.received.clear();
    const WParam wParam = (4 << 16) | c.code;
    SendMessage(panel.Handle(), WM_HSCROLL, wParam, static_cast<LParam>(c.slider->Handle()));
    if (!c.forwardedTo) {
      EXPECT_TRUE(view.Of(WM_HSCROLL).empty()) << c.code;
      continue;
    }
    const auto scrolls = view.Of(WM_HSCROLL);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].wParam, wParam);
    EXPECT_EQ(static_cast<WindowHandle>(scrolls[0].lParam), c.forwardedTo);
  }
  // A real drag of the rate slider: tracking while it moves, the end on release.
  view.received.clear();
  panel.show();
  CSliderCtrlEx& rate = panel.RateSlider();
  const QPoint thumb = rate.ThumbRect().center();
  QTest::mousePress(&rate, Qt::LeftButton, {}, thumb);
  QMouseEvent drag(QEvent::MouseMove, QPointF(1, thumb.y()), rate.mapToGlobal(QPointF(1, thumb.y())), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&rate, &drag);
  QTest::mouseRelease(&rate, Qt::LeftButton, {}, QPoint(1, thumb.y()));
  const auto scrolls = view.Of(WM_HSCROLL);
  ASSERT_GE(scrolls.size(), 2u);
  EXPECT_EQ(scrolls.front().wParam & 0xFFFF, 5);
  EXPECT_EQ(scrolls.back().wParam, WParam(8));  // step 0, released
  for (const auto& s : scrolls) EXPECT_EQ(static_cast<WindowHandle>(s.lParam), viewRate.Handle());
  // Without the view's sliders nothing is forwarded.
  panel.SetViewSliders(0, 0, 0);
  view.received.clear();
  SendMessage(panel.Handle(), WM_HSCROLL, 8, static_cast<LParam>(panel.RateSlider().Handle()));
  EXPECT_TRUE(view.Of(WM_HSCROLL).empty());
}

TEST_F(FullScreenTest, PanelCommandsAndKeys) {
  std::vector<int> commands;
  bool closed = false;
  panel.onCommand = [&](int id) { commands.push_back(id); };
  panel.onCloseProgram = [&] { closed = true; };
  panel.show();
  QTest::mouseClick(&panel.ButtonAt(PlaybackControlDialog::kPlay), Qt::LeftButton, {},
                    panel.ButtonAt(PlaybackControlDialog::kPlay).rect().center());
  QApplication::processEvents();  // buttons post their command
  SendMessage(panel.Handle(), WM_COMMAND, ID_PANEL_DEFOG);
  SendMessage(panel.Handle(), WM_COMMAND, kPanelIdFirst);  // in the range, but no command
  EXPECT_EQ(commands, (std::vector<int>{ID_PANEL_PLAY, ID_PANEL_DEFOG}));
  EXPECT_TRUE(panel.AutoHideRunning());

  CButtonEx& stop = panel.ButtonAt(PlaybackControlDialog::kStop);
  Key(stop, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_EQ(view.Count(WM_TOGGLE_PLAY), 1);
  Key(stop, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(closed);
  Key(panel, QEvent::KeyRelease, Qt::Key_Escape);  // not in full screen: nothing
  EXPECT_TRUE(panel.isVisible());
}

TEST_F(FullScreenTest, PanelSpeedLabel) {
  for (auto [value, text] : {std::pair{-1, "    ---"}, {0, "    0"}, {88, "    88"}, {-7, "    ---"}}) {
    panel.SetSpeedValue(value);
    EXPECT_EQ(panel.SpeedLabel().WindowText().toStdString(), text);
    EXPECT_EQ(panel.SpeedValue(), value);
  }
}

}  // namespace
