// Playback in the real main view on the shipped skin with the real engine,
// offscreen: a double-click plays, the tick moves both progress sliders and
// both speed labels, the transport buttons and both rate sliders work, full
// screen with the control panel, and the list goes on at the end.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QToolTip>
#include <QWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "app/playback/player_keys.h"
#include "app/view/view_ids.h"
#include "app/view/view_playback.h"
#include "app/view/view_state_keeper.h"
#include "engine/engine.h"
#include "engine/video_state.h"
#include "platform/app_settings.h"
#include "platform/message_ids.h"
#include "platform/scripted_dialogs.h"
#include "recordings/fixture_paths.h"
#include "recordings/recording_file.h"
#include "skin/local_strings.h"
#include "support/event_wait.h"
#include "support/test_paths.h"

namespace {

class ViewPlaybackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  void SetUp() override {
    ASSERT_TRUE(frame.Create());
    view = frame.View();
    playback = std::make_unique<ViewPlayback>(*view);
    view->SetPlayback(playback.get());
    frame.show();
    QApplication::processEvents();
    for (const char* name : {"0101123000012.mp4", "0101123100012.mp4"})
      ASSERT_TRUE(QFile::copy(RecordingFixture(name), card.filePath(name)));
  }
  void TearDown() override {
    playback->Shutdown();
    view->SetPlayback(nullptr);
    playback.reset();
  }
  // Runs the event loop (the view's timers) until pred holds.
  static bool Until(const std::function<bool()>& pred, int timeoutMs = 20000) {
    return RunEventsUntil(pred, timeoutMs);
  }
  VideoState* State() { return dynamic_cast<EnginePlayer&>(playback->Player()).State(); }
  PlaybackController& Controller() { return playback->Controller(); }
  PlaybackControlDialog& Panel() { return view->ControlPanel(); }
  static std::string Text(const CStaticEx& label) { return label.WindowText().toStdString(); }

  ScriptedDialogs dialogs;
  QTemporaryDir card;
  CMainFrame frame;
  CChildView* view = nullptr;
  std::unique_ptr<ViewPlayback> playback;
};

TEST_F(ViewPlaybackTest, DoubleClickPlaysAndTheTickFollows) {
  view->AddPaths({card.path()});
  ASSERT_EQ(view->ListPanel().Rows().RowCount(), 2);
  Controller().StopPlayback();
  CSkinListCtrl& list = view->ListPanel().List();
  const QRect row0 = list.visualRect(list.model()->index(0, 2));
  // A double click as the user gives it: press, release, double click.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row0.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row0.center());
  ASSERT_TRUE(Controller().IsOpen());
  EXPECT_EQ(Controller().CurrentIndex(), 0);
  EXPECT_FALSE(view->Button(kBtnPlay).isVisible());
  EXPECT_TRUE(view->Button(kBtnPause).isVisible());
  ASSERT_TRUE(Until([&] { return view->Slider(kSliderProgress).GetPos() > 30; }));
  EXPECT_EQ(Panel().ProgressSlider().GetPos(), view->Slider(kSliderProgress).GetPos());
  EXPECT_EQ(view->Slider(kSliderProgress).GetRangeMax(), 150);
  EXPECT_NE(Text(view->Label(kLblSpeed)), "    ---");
  EXPECT_EQ(Text(view->Label(kLblSpeed)), Text(Panel().SpeedLabel()));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());

  // Pause from the bar, play from the panel.
  view->OnCommand(ID_PAUSE);
  EXPECT_TRUE(view->Button(kBtnPlay).isVisible());
  EXPECT_TRUE(EngineIsPaused(State()));
  SendMessage(Panel().Handle(), WM_COMMAND, ID_PANEL_PLAY);
  EXPECT_TRUE(Until([&] { return !EngineIsPaused(State()); }));  // the engine's thread resumes
  EXPECT_FALSE(view->Button(kBtnPlay).isVisible());

  // The panel's rate slider: the label follows the drag, the rate the release.
  SendMessage(Panel().Handle(), WM_HSCROLL, (0 << 16) | 5, static_cast<LParam>(Panel().RateSlider().Handle()));
  EXPECT_EQ(Text(view->Label(kLblRate)), "1/4x");
  EXPECT_EQ(Text(Panel().RateLabel()), "1/4x");
  EXPECT_EQ(view->Slider(kSliderRate).GetPos(), 0);
  EXPECT_DOUBLE_EQ(State()->speed.load(), 1.0);
  SendMessage(Panel().Handle(), WM_HSCROLL, (0 << 16) | 8, static_cast<LParam>(Panel().RateSlider().Handle()));
  EXPECT_DOUBLE_EQ(State()->speed.load(), 0.25);
  // The bar's volume slider moves the panel's and the engine's.
  SendMessage(view->Handle(), WM_HSCROLL, (100 << 16) | 8, static_cast<LParam>(view->Slider(kSliderVolume).Handle()));
  EXPECT_EQ(Panel().VolumeSlider().GetPos(), 100);
  EXPECT_EQ(EngineVolume(), 100);

  view->OnCommand(ID_STOP);
  EXPECT_FALSE(Controller().IsOpen());
  EXPECT_EQ(Text(view->Label(kLblSpeed)), "    ---");
  EXPECT_TRUE(view->Button(kBtnPlay).isVisible());
  EXPECT_EQ(view->Slider(kSliderProgress).GetPos(), 0);
}

TEST_F(ViewPlaybackTest, TheTickLeavesADraggedProgressThumbAlone) {
  view->AddPaths({card.path()});
  ASSERT_TRUE(Controller().IsOpen());
  CSliderCtrlEx& bar = view->Slider(kSliderProgress);
  ASSERT_TRUE(Until([&] { return bar.GetPos() > 5; }));
  // Held near the end while the recording plays on from its start.
  const QRect thumb = bar.ThumbRect();
  QTest::mousePress(&bar, Qt::LeftButton, {}, thumb.center());
  QTest::mouseMove(&bar, QPoint(bar.width() - 20, thumb.center().y()));
  const int held = bar.GetPos();
  ASSERT_GT(held, 100);
  const int panelBefore = Panel().ProgressSlider().GetPos();
  ASSERT_TRUE(Until([&] { return Panel().ProgressSlider().GetPos() > panelBefore + 3; }));
  EXPECT_EQ(bar.GetPos(), held);
  EXPECT_TRUE(bar.IsPressed());
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 20, thumb.center().y()));
  EXPECT_FALSE(bar.IsPressed());
  // The release seeks there; the tick moves the thumb again from there.
  ASSERT_TRUE(Until([&] { return Panel().ProgressSlider().GetPos() >= held - 2; }));
  EXPECT_GE(bar.GetPos(), held - 2);
}

TEST_F(ViewPlaybackTest, FullScreenWithTheControlPanel) {
  view->MapPanel().hide();
  view->ListPanel().show();
  const QRect before = frame.geometry();
  QApplication::processEvents();
  const QRect listBefore = view->ListPanel().geometry();
  view->AddPaths({card.path()});
  ASSERT_TRUE(Until([&] { return playback->Player().ShowsOnPrimary() && view->Slider(kSliderProgress).GetPos() > 0; }));
  QTest::mouseDClick(&view->VideoWindow0(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(playback->FullScreen().Active());
  const QRect screen = frame.screen()->geometry();
  EXPECT_EQ(frame.geometry(), screen);
  EXPECT_EQ(view->VideoWindow0().geometry().size(), screen.size());
  EXPECT_FALSE(view->ListPanel().isVisible());
  // The bottom strip shows the panel; the tick writes its twins.
  QMouseEvent move(QEvent::MouseMove, QPointF(50, screen.height() - 10),
                   view->VideoWindow0().mapToGlobal(QPointF(50, screen.height() - 10)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&view->VideoWindow0(), &move);
  EXPECT_TRUE(Panel().isVisible());
  const int at = Panel().ProgressSlider().GetPos();
  ASSERT_TRUE(Until([&] { return Panel().ProgressSlider().GetPos() > at; }));

  // Esc on the view leaves: the frame and the panels come back as they were.
  QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view, &esc);
  EXPECT_FALSE(playback->FullScreen().Active());
  EXPECT_FALSE(Panel().isVisible());
  EXPECT_EQ(frame.geometry(), before);
  EXPECT_TRUE(view->ListPanel().isVisible());
  EXPECT_EQ(view->ListPanel().geometry(), listBefore);  // docked under the frame again
  EXPECT_FALSE(view->MapPanel().isVisible());
}

TEST_F(ViewPlaybackTest, TheListGoesOnToTheNextRecordingAtTheEnd) {
  view->AddPaths({card.path()});
  ASSERT_EQ(Controller().CurrentIndex(), 0);
  ASSERT_TRUE(Until([&] { return view->Slider(kSliderProgress).GetPos() > 0; }));
  const int maximum = view->Slider(kSliderProgress).GetRangeMax();
  SendMessage(view->Handle(), WM_HSCROLL, WParam(maximum * 97 / 100) << 16 | 8,
              static_cast<LParam>(view->Slider(kSliderProgress).Handle()));
  ASSERT_TRUE(Until([&] { return Controller().CurrentIndex() == 1; }));
  EXPECT_TRUE(Controller().IsOpen());
  EXPECT_EQ(RecordingFileName(Controller().CurrentKey()), "0101123100012.mp4");
  EXPECT_TRUE(view->ListPanel().Rows().IsRowSelected(1));
  EXPECT_FALSE(view->ListPanel().Rows().IsRowSelected(0));
}

TEST_F(ViewPlaybackTest, UnfinishedRecordingIsRepairedInTheDialogThenPlays) {
  QDir(card.path()).mkpath("unfinished");
  const QString path = card.filePath("unfinished/0101123400012.mp4");
  ASSERT_TRUE(QFile::copy(RecordingFixture("unfinished/0101123400012.mp4"), path));
  dialogs.Answer(IDYES);  // 210: repair it
  dialogs.Answer(IDOK);   // 212
  view->AddPaths({path});
  EXPECT_EQ(dialogs.MessageTexts(),
            (QStringList{Controller().RepairQuestion(path), LoadLocalString(212, kLangEnglish)}));
  ASSERT_TRUE(Controller().IsOpen());
  EXPECT_TRUE(QFileInfo::exists(card.filePath("unfinished/original_0101123400012.mp4")));
  ASSERT_TRUE(Until([&] { return view->Slider(kSliderProgress).GetPos() > 0; }));
}

TEST_F(ViewPlaybackTest, KeysOfTheFrameAndThePanelsDriveThePlayer) {
  view->ListPanel().show();
  view->AddPaths({card.path()});
  ASSERT_TRUE(Until([&] { return playback->Player().ShowsOnPrimary() && Controller().ProgressPosition() > 0; }));
  QWindow* window = frame.windowHandle();
  auto key = [](QWindow* target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, k, modifiers);
  };

  // A click on a bar button leaves the focus where it was: Space still
  // toggles play instead of pressing the button again.
  CButtonEx& pause = view->Button(kBtnPause);
  QTest::mouseClick(&pause, Qt::LeftButton, {}, pause.rect().center());
  ASSERT_TRUE(Until([&] { return Controller().PausedFlag() == 1; }));
  EXPECT_NE(QApplication::focusWidget(), &pause);
  key(window, Qt::Key_Space);
  EXPECT_TRUE(Until([&] { return Controller().PausedFlag() == 0; }));
  // Paused again, so that the seeks below stay where they land: playing on,
  // the last second soon runs into the next recording.
  key(window, Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return Controller().PausedFlag() == 1 && EngineIsPaused(State()); }));

  // End, then Home: the last second, then the start. The picture on screen
  // tells where a seek landed: the position the player reports is the
  // decoding side's, which may run a picture or two ahead while paused.
  auto onScreen = [&] { return State()->videoCurrentPts.load(); };
  key(window, Qt::Key_End);
  EXPECT_TRUE(Until([&] { return !EngineSeekPending(State()) && onScreen() >= 3.9; }));
  key(window, Qt::Key_Home);
  ASSERT_TRUE(Until([&] { return !EngineSeekPending(State()) && onScreen() < 1.5; }));

  // '.' shows the next picture, ',' the one before, both paused.
  const double start = onScreen();
  key(window, Qt::Key_Period);
  ASSERT_TRUE(Until([&] { return onScreen() > start && State()->step.load() == 0 && EngineIsPaused(State()); }));
  EXPECT_NEAR(onScreen() - start, 1.0 / 30, 0.002);
  const double shown = onScreen();
  key(window, Qt::Key_Comma);
  ASSERT_TRUE(Until([&] { return onScreen() != shown; }));
  EXPECT_TRUE(EngineIsPaused(State()));
  EXPECT_TRUE(view->Button(kBtnPlay).isVisible());
  EXPECT_NEAR(shown - onScreen(), 1.0 / 30, 0.002);
  key(window, Qt::Key_Space);

  // Speed and volume keys from the list panel's window too; the sliders and
  // labels of the bar and of the control panel follow.
  key(window, Qt::Key_BracketLeft);
  EXPECT_EQ(Text(view->Label(kLblRate)), "1/2x");
  key(view->ListPanel().windowHandle(), Qt::Key_BracketRight);
  key(view->ListPanel().windowHandle(), Qt::Key_BracketRight);
  EXPECT_EQ(Text(Panel().RateLabel()), "2x");
  EXPECT_DOUBLE_EQ(State()->speed.load(), 2.0);
  key(window, Qt::Key_Backspace);
  EXPECT_EQ(Text(view->Label(kLblRate)), "1x");
  const int volume = view->Slider(kSliderVolume).GetPos();
  key(window, Qt::Key_Up);
  EXPECT_EQ(view->Slider(kSliderVolume).GetPos(), volume + kKeyVolumeStep);
  key(window, Qt::Key_M);
  EXPECT_EQ(view->Slider(kSliderVolume).GetPos(), 0);
  EXPECT_EQ(Panel().VolumeSlider().GetPos(), 0);
  EXPECT_EQ(EngineVolume(), 0);
  key(window, Qt::Key_M);
  EXPECT_EQ(EngineVolume(), volume + kKeyVolumeStep);

  // The key list in the view's language; any key closes it.
  key(window, Qt::Key_F1);
  ASSERT_NE(playback->Keys().Page(), nullptr);
  EXPECT_TRUE(playback->Keys().Page()->isVisible());
  const QList<QLabel*> labels = playback->Keys().Page()->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](QLabel* l) { return l->text() == LoadLocalString(kKeyListTitle, kLangEnglish); }));
  key(playback->Keys().Page()->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(playback->Keys().Page()->isVisible());

  // f: full screen; Esc leaves. n and p: next and previous recording.
  key(window, Qt::Key_F);
  EXPECT_TRUE(playback->FullScreen().Active());
  QTest::keyRelease(window, Qt::Key_Escape);
  EXPECT_FALSE(playback->FullScreen().Active());
  key(window, Qt::Key_N);
  EXPECT_EQ(Controller().CurrentIndex(), 1);
  key(window, Qt::Key_P);
  EXPECT_EQ(Controller().CurrentIndex(), 0);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(ViewPlaybackTest, TheBarShowsThePlayTimeAndTheProgressTipTheTimeUnderThePointer) {
  view->AddPaths({card.path()});
  PlayTimeLabel& time = playback->PlayTime();
  ASSERT_TRUE(Until([&] { return time.TimeText().startsWith("0:01 / 0:05"); }));
  EXPECT_TRUE(time.isVisible());
  // The fixtures' GPS clock starts at 12:30:00 on 1 January 2014.
  EXPECT_TRUE(time.ClockText().startsWith("2014/01/01 16:30:0")) << time.ClockText().toStdString();
  // Between the speed unit and the transport buttons.
  EXPECT_GT(time.geometry().left(), view->Label(kLblKmh).geometry().right());
  EXPECT_LT(time.geometry().right(), view->Button(kBtnPrevious).geometry().left());
  QTest::mouseClick(&time, Qt::LeftButton, {}, time.TimeRect().center());
  EXPECT_TRUE(time.TimeText().startsWith("-0:0")) << time.TimeText().toStdString();

  CSliderCtrlEx& bar = view->Slider(kSliderProgress);
  const QPoint at(bar.Geometry().ThumbRect(bar.GetRangeMax() / 2).center().x(), bar.height() / 2);
  QHelpEvent hover(QEvent::ToolTip, at, bar.mapToGlobal(at));
  QApplication::sendEvent(&bar, &hover);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_TRUE(QToolTip::text().startsWith("0:02\n2014/01/01 16:30:02")) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

TEST_F(ViewPlaybackTest, AClickOnTheSpeedUnitSwitchesBetweenKmhAndMph) {
  view->AddPaths({card.path()});
  ASSERT_TRUE(Until([&] { return Text(view->Label(kLblSpeed)) != "    ---"; }));
  EXPECT_TRUE(view->Label(kLblKmh).isVisible());
  EXPECT_FALSE(view->Label(kLblMph).isVisible());
  QTest::mouseClick(&view->Label(kLblKmh), Qt::LeftButton, {}, view->Label(kLblKmh).rect().center());
  EXPECT_FALSE(view->Label(kLblKmh).isVisible());
  EXPECT_TRUE(view->Label(kLblMph).isVisible());
  EXPECT_TRUE(Panel().MphLabel().isVisibleTo(&Panel()));
  EXPECT_FALSE(Panel().KmhLabel().isVisibleTo(&Panel()));
  EXPECT_EQ(Controller().Unit(), SpeedUnit::Mph);
  EXPECT_EQ(Text(view->Label(kLblSpeed)), Text(Panel().SpeedLabel()));
  // The panel's label switches back.
  QTest::mouseClick(&Panel().MphLabel(), Qt::LeftButton, {}, Panel().MphLabel().rect().center());
  EXPECT_EQ(Controller().Unit(), SpeedUnit::Kmh);
  EXPECT_TRUE(view->Label(kLblKmh).isVisible());
}

TEST_F(ViewPlaybackTest, WhatTheLastRunRememberedComesBackAndChangesAreWritten) {
  QTemporaryDir config;
  SetUserSettingsFolder(config.path());
  const QString file = config.path() + "/Roavix/Roavix.conf";
  {
    QSettings last(file, QSettings::IniFormat);
    last.setValue("State/volume", "90");
    last.setValue("State/muted", "true");
    last.setValue("State/speedUnit", "mph");
    last.setValue("State/lastFolder", card.path());
    last.setValue("State/listShown", "false");
    last.setValue("State/mapPosition", "120,300");
    last.setValue("State/windowPosition", "5000,5000");  // on no screen: the window stays
  }
  view->ListPanel().show();
  view->MapPanel().show();
  const QPoint framePlace = frame.pos();
  auto keeper = std::make_unique<ViewStateKeeper>(*view, Controller(), playback->FullScreen());
  EXPECT_EQ(view->Slider(kSliderVolume).GetPos(), 0);
  EXPECT_TRUE(Controller().Muted());
  EXPECT_EQ(Controller().RememberedVolume(), 90);
  EXPECT_TRUE(view->Label(kLblMph).isVisible());
  EXPECT_FALSE(view->ListPanel().isVisible());
  EXPECT_TRUE(view->Button(kBtnShowList).isVisible());
  EXPECT_TRUE(view->MapPanel().isVisible());
  EXPECT_FALSE(view->MapPanel().Docked());
  EXPECT_EQ(view->MapPanel().pos(), QPoint(120, 300));
  EXPECT_EQ(frame.pos(), framePlace);
  // The add dialogs start in the last folder.
  dialogs.Answer(QString());
  view->OnCommand(ID_OPEN_FOLDER);
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_EQ(dialogs.Questions().back().startFolder, card.path());

  // A key turns the sound on a step louder; the file follows soon after.
  QTest::keyClick(frame.windowHandle(), Qt::Key_Up);
  EXPECT_EQ(view->Slider(kSliderVolume).GetPos(), 90 + kKeyVolumeStep);
  auto stored = [&](const char* key) { return QSettings(file, QSettings::IniFormat).value(key).toString(); };
  ASSERT_TRUE(Until([&] { return stored("State/muted") == "false"; }, 3000));
  EXPECT_EQ(stored("State/volume"), QString::number(90 + kKeyVolumeStep));
  // At the end: the panels as they are, the unit, and a damaged value
  // written over with a good one.
  QSettings(file, QSettings::IniFormat).setValue("State/speedUnit", "furlongs");
  view->OnCommand(ID_SHOW_LIST);
  QApplication::processEvents();
  keeper.reset();
  EXPECT_EQ(stored("State/listShown"), "true");
  EXPECT_EQ(stored("State/speedUnit"), "mph");
  EXPECT_EQ(stored("State/mapPosition"), "120,300");
  EXPECT_EQ(stored("State/windowPosition"), QString("%1,%2").arg(framePlace.x()).arg(framePlace.y()));
  SetUserSettingsFolder({});
}

TEST_F(ViewPlaybackTest, ASpeedChosenWhilePausedStaysWhenPlayResumes) {
  view->AddPaths({card.path()});
  ASSERT_TRUE(Until([&] { return Controller().ProgressPosition() > 0; }));
  QWindow* window = frame.windowHandle();
  QTest::keyClick(window, Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return EngineIsPaused(State()); }));
  // The bar's rate slider dragged to 2x and let go, while paused.
  SendMessage(view->Handle(), WM_HSCROLL, (4 << 16) | 8, static_cast<LParam>(view->Slider(kSliderRate).Handle()));
  EXPECT_EQ(Text(view->Label(kLblRate)), "2x");
  EXPECT_EQ(view->Slider(kSliderRate).GetPos(), 4);
  QTest::keyClick(window, Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return !EngineIsPaused(State()); }));
  EXPECT_DOUBLE_EQ(State()->speed.load(), 2.0);
  EXPECT_EQ(Text(Panel().RateLabel()), "2x");
}

}  // namespace
