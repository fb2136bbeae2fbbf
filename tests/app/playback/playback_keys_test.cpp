// The keyboard: the key table, and the controller's keyboard transport
// (seeks by seconds that add up while one is under way, the picture back,
// speed and volume steps, mute), headless.
#include "app/playback/player_keys.h"
#include "playback_test_support.h"

namespace {

using Controller = PlaybackController;

TEST(PlayerKeys, TheTableOfKeys) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    PlayerKey action;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Case cases[] = {
      {Qt::Key_Left, none, PlayerKey::SeekBack},
      {Qt::Key_Right, Qt::KeypadModifier, PlayerKey::SeekForward},
      {Qt::Key_Left, Qt::ShiftModifier, PlayerKey::SeekBackLong},
      {Qt::Key_Right, Qt::ShiftModifier, PlayerKey::SeekForwardLong},
      {Qt::Key_Home, none, PlayerKey::SeekStart},
      {Qt::Key_End, none, PlayerKey::SeekLastSecond},
      {Qt::Key_Comma, none, PlayerKey::PictureBack},
      {Qt::Key_Period, none, PlayerKey::PictureForward},
      {Qt::Key_BracketLeft, none, PlayerKey::Slower},
      {Qt::Key_BracketRight, Qt::ShiftModifier, PlayerKey::Faster},  // layouts that need Shift for it
      {Qt::Key_Backspace, none, PlayerKey::NormalSpeed},
      {Qt::Key_Up, none, PlayerKey::VolumeUp},
      {Qt::Key_Down, none, PlayerKey::VolumeDown},
      {Qt::Key_M, none, PlayerKey::Mute},
      {Qt::Key_F, none, PlayerKey::FullScreen},
      {Qt::Key_F11, none, PlayerKey::FullScreen},
      {Qt::Key_N, none, PlayerKey::NextRecording},
      {Qt::Key_P, none, PlayerKey::PreviousRecording},
      {Qt::Key_S, Qt::ControlModifier, PlayerKey::SnapshotMenu},
      {Qt::Key_F1, none, PlayerKey::KeyList},
      {Qt::Key_Question, Qt::ShiftModifier, PlayerKey::KeyList},
      {Qt::Key_I, none, PlayerKey::MarkIn},
      {Qt::Key_O, none, PlayerKey::MarkOut},
      // Left alone: other modifiers, other keys, and Space and Esc, which
      // act on their release.
      {Qt::Key_S, none, PlayerKey::None},
      {Qt::Key_I, Qt::ShiftModifier, PlayerKey::None},
      {Qt::Key_M, Qt::ControlModifier, PlayerKey::None},
      {Qt::Key_Left, Qt::AltModifier, PlayerKey::None},
      {Qt::Key_F4, Qt::AltModifier, PlayerKey::None},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, PlayerKey::None},
      {Qt::Key_Space, none, PlayerKey::None},
      {Qt::Key_Escape, none, PlayerKey::None},
      {Qt::Key_Delete, none, PlayerKey::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayerKeyFor(c.key, c.modifiers), c.action) << std::hex << c.key << " " << c.modifiers.toInt();
}

class PlaybackKeysTest : public PlaybackTest {
 protected:
  void OpenFirst() {
    AddThree();
    ASSERT_EQ(controller.OpenRecording(0), 1);
    player.durationUs = 60000000;
    player.SetPosition(20.0, 20.0 / 60);
    player.calls.clear();
  }
};

TEST_F(PlaybackKeysTest, SeeksBySecondsClampAndAddUpWhileOneIsUnderWay) {
  OpenFirst();
  controller.SeekBySeconds(5);
  EXPECT_EQ(player.calls, QStringList{QString("Seek %1").arg(25.0 / 60)});
  EXPECT_EQ(view.progress, 150 * 25 / 60);
  // The engine has not carried it out yet: two more presses wait for it and
  // go as one seek from its target.
  player.seekPending = true;
  controller.SeekBySeconds(5);
  controller.SeekBySeconds(30);
  EXPECT_EQ(player.calls.size(), 1);
  EXPECT_EQ(host.seekRetries, 2);
  controller.RetryKeySeek();
  EXPECT_EQ(player.calls.size(), 1);  // still under way
  player.seekPending = false;
  controller.RetryKeySeek();
  controller.RetryKeySeek();  // nothing waits any more
  EXPECT_EQ(player.calls, (QStringList{QString("Seek %1").arg(25.0 / 60), QString("Seek %1").arg(59.0 / 60)}));

  // Once a tick has seen the seek done, the next press starts from the
  // position shown.
  struct Case {
    void (Controller::*op)();
    int seconds;  // for SeekBySeconds
    double position;
    double target;
  };
  const Case cases[] = {
      {nullptr, -5, 3.0, 0.0},        // not before the start
      {nullptr, 30, 50.0, 59.0},      // not past the last second
      {nullptr, -30, 45.0, 15.0},
      {&Controller::SeekToStart, 0, 30.0, 0.0},
      {&Controller::SeekToLastSecond, 0, 30.0, 59.0},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) controller.Tick();
    player.SetPosition(c.position, c.position / 60);
    player.calls.clear();
    if (c.op) (controller.*c.op)();
    else controller.SeekBySeconds(c.seconds);
    EXPECT_EQ(player.calls, QStringList{QString("Seek %1").arg(c.target / 60)}) << c.position << " " << c.seconds;
  }
}

TEST_F(PlaybackKeysTest, PictureBackPausesAndStepsBack) {
  OpenFirst();
  controller.StepBack();
  EXPECT_EQ(player.calls, QStringList{"StepBack"});
  EXPECT_TRUE(player.IsPaused());
  EXPECT_TRUE(view.playShown);
  EXPECT_EQ(controller.PausedFlag(), 1);
  // Play goes on from there.
  controller.TogglePlay();
  EXPECT_FALSE(player.IsPaused());
}

TEST_F(PlaybackKeysTest, SpeedStepsStopAtBothEnds) {
  OpenFirst();
  const char* expected[] = {"2x", "3x", "4x", "4x"};
  for (const char* label : expected) {
    controller.StepSpeed(1);
    EXPECT_EQ(view.rateLabel, label);
  }
  EXPECT_DOUBLE_EQ(player.speed, 4.0);
  controller.SetSpeedStep(PlaybackController::kNormalRateStep, true);
  EXPECT_EQ(view.rateLabel, "1x");
  for (int i = 0; i < 5; ++i) controller.StepSpeed(-1);
  EXPECT_EQ(view.rateLabel, "1/4x");
  EXPECT_EQ(view.rateStep, 0);
  EXPECT_DOUBLE_EQ(player.speed, 0.25);
}

TEST_F(PlaybackKeysTest, MuteShowsZeroAndGivesTheVolumeBack) {
  OpenFirst();
  controller.SetVolume(60);
  controller.ToggleMute();
  EXPECT_TRUE(controller.Muted());
  EXPECT_EQ(view.volume, 0);
  EXPECT_EQ(player.Volume(), 0);
  controller.ToggleMute();
  EXPECT_FALSE(controller.Muted());
  EXPECT_EQ(view.volume, 60);
  EXPECT_EQ(player.Volume(), 60);
  // A step while muted starts from the volume before the mute.
  controller.ToggleMute();
  controller.StepVolume(kKeyVolumeStep);
  EXPECT_FALSE(controller.Muted());
  EXPECT_EQ(player.Volume(), 68);
  for (int i = 0; i < 20; ++i) controller.StepVolume(kKeyVolumeStep);
  EXPECT_EQ(view.volume, PlaybackController::kMaxVolume);
  for (int i = 0; i < 20; ++i) controller.StepVolume(-kKeyVolumeStep);
  EXPECT_EQ(view.volume, 0);
}

}  // namespace
