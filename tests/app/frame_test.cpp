#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/child_view.h"
#include "app/frame_shape.h"
#include "app/loading_msg_dlg.h"
#include "app/main_frame.h"
#include "app/version_string.h"
#include "platform/message_ids.h"
#include "roavix_version.h"
#include "support/message_recorder.h"

namespace {

// Playback that says whether a channel covers the monitor.
struct FullScreenPlayback : SelectOnlyPlayback {
  using SelectOnlyPlayback::SelectOnlyPlayback;
  bool InFullScreen() const override { return on; }
  bool on = false;
};

TEST(FrameShape, CornersAreCutOnTheFirstAndLastFiveRows) {
  const int w = 20, h = 16;
  const QRegion shape = FrameShape(w, h);
  const int cuts[5] = {5, 3, 2, 1, 1};
  for (int y = 0; y < h; ++y) {
    // r is the distance to the nearer end for the five rows at the top and bottom, otherwise -1.
    // With h = 16, rows 0 and 15 give 0, row 11 gives 4 and row 10 gives -1, so it has no cut.
    const int r = y < 5 ? y : (y >= h - 5 ? h - 1 - y : -1);
    const int cut = r >= 0 ? cuts[r] : 0;
    for (int x = 0; x < w; ++x) {
      // The same cut applies at both ends: in row 0 a cut of 5 leaves x from 5 to 14 inside.
      const bool inside = x >= cut && x < w - cut;
      EXPECT_EQ(shape.contains(QPoint(x, y)), inside) << x << "," << y;
    }
  }
}

TEST(VersionString, FileVersionIsTheBuildsVersion) {
  EXPECT_EQ(GetVersionString("FileVersion"), ROAVIX_VERSION);
  EXPECT_TRUE(GetVersionString("NoSuchKey").isEmpty());
}


TEST(MainFrame, ShapeMinimumSizeAndTitle) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.windowTitle(), "Roavix");
  EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(mainViewWindow.load(), frame.View()->Handle());
  // The view makes the skin's size the least; smaller frames for the shape.
  EXPECT_EQ(frame.minimumSize(), frame.size());
  frame.SetMinimumTrackSize(QSize(0, 0));
  frame.resize(400, 300);
  frame.show();
  QApplication::processEvents();
  EXPECT_FALSE(frame.mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(frame.mask().contains(QPoint(4, 0)));
  EXPECT_TRUE(frame.mask().contains(QPoint(5, 0)));
  EXPECT_FALSE(frame.mask().contains(QPoint(399, 299)));
  EXPECT_TRUE(frame.mask().contains(QPoint(200, 150)));
  frame.resize(500, 320);
  QApplication::processEvents();
  EXPECT_FALSE(frame.mask().contains(QPoint(497, 319 - 1)));
  EXPECT_TRUE(frame.mask().contains(QPoint(497, 319 - 2)));

  // Covering a monitor the frame is whole to its corners; leaving cuts them again.
  FullScreenPlayback playback(frame.View()->ListPanel().Rows());
  frame.View()->SetPlayback(&playback);
  playback.on = true;
  frame.resize(520, 340);
  QApplication::processEvents();
  EXPECT_TRUE(frame.mask().isEmpty());
  playback.on = false;
  frame.resize(500, 320);
  QApplication::processEvents();
  EXPECT_FALSE(frame.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(frame.mask().contains(QPoint(200, 150)));
  frame.View()->SetPlayback(nullptr);

  frame.SetMinimumTrackSize(QSize(640, 400));
  EXPECT_EQ(frame.minimumSize(), QSize(640, 400));

  frame.showMaximized();
  QApplication::processEvents();
  if (frame.windowState() & Qt::WindowMaximized) {
    EXPECT_TRUE(frame.mask().isEmpty());
  }
}

TEST(MainFrame, SpaceReleaseTogglesPlayOnceNotOnPressOrRepeat) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  QApplication::processEvents();
  QWindow* window = frame.windowHandle();
  ASSERT_NE(window, nullptr);

  // Count the toggles the view would get: point mainViewWindow at a counter.
  MessageRecorder counter;
  mainViewWindow.store(counter.Handle());

  QTest::keyPress(window, Qt::Key_Space);
  EXPECT_EQ(counter.Count(WM_TOGGLE_PLAY), 0);
  QTest::sendKeyEvent(QTest::Release, window, Qt::Key_Space, ' ', Qt::NoModifier);
  EXPECT_EQ(counter.Count(WM_TOGGLE_PLAY), 1);
  // An auto-repeated release (held key) does not toggle.
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(window, &repeat);
  EXPECT_EQ(counter.Count(WM_TOGGLE_PLAY), 1);
  QTest::keyRelease(window, Qt::Key_A);
  EXPECT_EQ(counter.Count(WM_TOGGLE_PLAY), 1);
}

TEST(MainFrame, RestoreAndRaiseBringsAMinimisedFrameBack) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  frame.show();
  frame.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  frame.RestoreAndRaise();
  QApplication::processEvents();
  EXPECT_FALSE(frame.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(frame.isVisible());
}

TEST(MainFrame, FocusGoesToTheView) {
  CMainFrame frame;
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(frame.focusProxy(), frame.View());
}

TEST(LoadingMsgDlg, WaitsThenShowsEachTextAndTheVersion) {
  LoadingMsgDlg dialog;
  EXPECT_EQ(dialog.ProgressText(), "Waiting...");
  EXPECT_EQ(dialog.VersionText(), QString("Version: ") + ROAVIX_VERSION);
  const QString text = "Loading the skin 42%";
  // The message carries only a pointer to the UTF-16 text, so the string is a named variable that
  // outlives the call.
  SendMessage(dialog.Handle(), WM_LOADING_TEXT, 0, reinterpret_cast<LParam>(text.utf16()));
  EXPECT_EQ(dialog.ProgressText(), text);
}

TEST(ChildView, CreationHidesTheLoadingDialogAtItsEnd) {
  CChildView view;
  ASSERT_TRUE(view.Create(QSize(1600, 1000)));
  ASSERT_NE(view.LoadingDialog(), nullptr);
  EXPECT_FALSE(view.LoadingDialog()->isVisible());
  view.ShowLoadingText("Loading the configuration file...");
  EXPECT_EQ(view.LoadingDialog()->ProgressText(), "Loading the configuration file...");
}

}  // namespace
