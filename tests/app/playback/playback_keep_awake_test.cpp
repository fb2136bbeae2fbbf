// The screen stays awake exactly while a recording is open, against a
// session bus of the test's own.
#include <memory>

#include "platform/keep_awake.h"
#include "platform/private_session_bus.h"
#include "playback_test_support.h"

namespace {

class AwakeHost : public ScriptedPlaybackHost {
 public:
  explicit AwakeHost(::KeepAwake& awake) : awake(awake) {}
  void KeepAwake(bool on) override {
    ScriptedPlaybackHost::KeepAwake(on);
    awake.SetOn(on);
  }
  ::KeepAwake& awake;
};

TEST_F(PlaybackTest, ScreenSaverIsHeldOffWhileARecordingIsOpen) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.Running());
  QDBusConnection service = bus.Connect("service");
  FakeScreenSaver saver;
  ASSERT_TRUE(saver.Register(service));
  auto awake = std::make_unique<KeepAwake>("Roavix", "Playing a recording", bus.Connect("client"));
  AwakeHost awakeHost(*awake);
  auto playback = std::make_unique<PlaybackController>(player, view, awakeHost, map, catalogue, list, kLangEnglish);
  AddThree();
  auto settle = [&](int calls) { return ProcessUntil([&] { return saver.calls.size() == calls && !awake->Asking(); }); };

  ASSERT_EQ(playback->OpenRecording(1), 1);
  ASSERT_TRUE(settle(1));
  playback->Pause();  // paused is still open
  playback->Play();
  ASSERT_EQ(saver.held, 1);
  playback->StopPlayback();
  ASSERT_TRUE(settle(2));
  EXPECT_EQ(saver.held, 0);

  // Going on to the next recording at the end, then the end of the last one.
  ASSERT_EQ(playback->OpenRecording(1), 1);
  ASSERT_TRUE(settle(3));
  player.SetEnded();
  playback->Tick();
  playback->Tick();
  EXPECT_EQ(playback->CurrentIndex(), 2);
  ASSERT_TRUE(settle(5));
  EXPECT_EQ(saver.held, 1);
  player.SetEnded();
  playback->Tick();
  playback->Tick();
  EXPECT_FALSE(player.IsOpen());
  ASSERT_TRUE(settle(6));
  EXPECT_EQ(saver.held, 0);

  // The program ends while a recording plays.
  ASSERT_EQ(playback->OpenRecording(0), 1);
  ASSERT_TRUE(settle(7));
  playback.reset();
  awake.reset();
  ASSERT_TRUE(ProcessUntil([&] { return saver.calls.size() == 8; }));
  EXPECT_EQ(saver.held, 0);
  EXPECT_EQ(saver.calls.filter("Inhibit Roavix|Playing a recording").size(), 4);
  EXPECT_EQ(saver.calls.last(), "UnInhibit 4");
}

}  // namespace
