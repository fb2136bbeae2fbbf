// Playing on from one recording to the next on the trip fixture of the
// camera writer (1080p, 29.97 pictures per second). Time is the test's own
// clock: it moves only while the live recording has a decoded picture
// waiting, so the measured times are those of the engine's pacing alone,
// however slow the machine is.
#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine_wide.h"
#include "engine/video_state.h"
#include "engine_test_support.h"

namespace {

constexpr double kPictureSeconds = 1001.0 / 30000;
constexpr int kPicturesPerRecording = 150;

QString TripFile(const QString& name) { return QDir(ROAVIX_TRIP_FIXTURES).filePath(name); }

VideoState* OpenNext(VideoState* vs, const QString& name) {
  return EngineOpenNext(vs, QDir(ROAVIX_TRIP_FIXTURES).absolutePath() + '/', QFile::encodeName(name));
}

struct Shown {
  double pts;
  double at;
};

class FollowOnTest : public EngineSuite {
 protected:
  void SetUp() override {
    SetEngineClock(&clock);
    EngineSetShowObserver([this](const ShownPictureInfo& info) {
      std::lock_guard guard(lock);
      shown.push_back({info.pts, info.shownTime});
    });
  }
  void TearDown() override {
    EngineClose(vs);
    EngineSetShowObserver(nullptr);
    SetEngineClock(nullptr);
  }

  std::vector<Shown> ShownSoFar() {
    std::lock_guard guard(lock);
    return shown;
  }
  // The live recording has a picture waiting to be shown.
  static bool PictureWaiting() {
    std::lock_guard live(engine_wide::liveStateLock);
    VideoState* state = engine_wide::liveState;
    if (!state) return false;
    std::lock_guard guard(state->pictureLock);
    return state->pictureCount > 0;
  }
  // When the live recording's waiting picture is due: one picture time
  // (the last one's) after the one on screen.
  static double NextDue() {
    std::lock_guard live(engine_wide::liveStateLock);
    VideoState* state = engine_wide::liveState;
    return state ? state->frameTimer.load() + state->frameLastDuration.load() / state->speed.load() : 0;
  }
  // Moves the clock on a millisecond at a time while a picture waits, and
  // at the waiting picture's time gives the display all the time it needs,
  // until `pictures` have been shown or none comes for a while.
  void PlayUntilShown(std::size_t pictures) {
    PlayUntil([&] { return ShownSoFar().size() >= pictures; });
  }
  void PlayUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!WaitUntil(PictureWaiting, 5000)) return;
      const std::size_t before = ShownSoFar().size();
      const double due = NextDue();
      const bool dueNow = due <= clock.Seconds() + 0.001;
      if (dueNow && due > clock.Seconds())
        clock.now = static_cast<std::int64_t>(std::ceil(due * 1e6)) + 1;
      else
        clock.Advance(0.001);
      const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(dueNow ? 20000 : 300);
      while (ShownSoFar().size() == before && PictureWaiting() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  // Where the pictures of the next recording begin (the times go back).
  static std::size_t Join(const std::vector<Shown>& pictures, std::size_t from = 1) {
    for (std::size_t i = from; i < pictures.size(); ++i)
      if (pictures[i].pts < pictures[i - 1].pts - 1.0) return i;
    return pictures.size();
  }

  // The suite's: the engine's event thread may still be inside a sleep on it
  // when a test ends.
  static inline ManualClock clock;
  std::mutex lock;
  std::vector<Shown> shown;
  VideoState* vs = nullptr;
};

TEST_F(FollowOnTest, TheNextRecordingsPlayOnWithoutAGap) {
  vs = OpenRecordingFile(TripFile("0101124000011.mp4"));
  ASSERT_NE(vs, nullptr);
  EngineSetVolume(90);
  VideoState* second = OpenNext(vs, "0101124000012.mp4");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(OpenNext(vs, "0101124000013.mp4"), nullptr);  // one follower at a time

  PlayUntilShown(kPicturesPerRecording + 10);
  // The second took over: the first's position is gone, the second plays
  // with the sound as it was.
  EXPECT_EQ(EnginePositionUs(vs), -1);
  vs = EngineAdvance(vs);
  ASSERT_EQ(vs, second);
  EXPECT_GE(EnginePositionUs(vs), 0);
  EXPECT_EQ(EngineVolume(), 90);
  // Its sound plays (the device of the first, the only one the test's
  // sound driver has, went over to it).
  PlayUntilShown(kPicturesPerRecording + 60);
  EXPECT_TRUE(vs->HasAudio());
  EXPECT_TRUE(WaitUntil([&] { return vs->audioBytesMixed.load() > 0; }, 5000));
  // The third is opened ahead from the second one on, B pictures and all.
  VideoState* third = OpenNext(vs, "0101124000013.mp4");
  ASSERT_NE(third, nullptr);
  PlayUntilShown(3 * kPicturesPerRecording);

  const std::vector<Shown> pictures = ShownSoFar();
  const std::size_t join1 = Join(pictures), join2 = Join(pictures, join1 + 1);
  EXPECT_EQ(join1, std::size_t(kPicturesPerRecording));
  EXPECT_EQ(join2, std::size_t(2 * kPicturesPerRecording));
  ASSERT_EQ(pictures.size(), std::size_t(3 * kPicturesPerRecording));
  for (std::size_t join : {join1, join2}) {
    SCOPED_TRACE(join);
    // The last picture stays its own time on screen, the first of the next
    // follows it: no gap, no hurry.
    const double gap = pictures[join].at - pictures[join - 1].at;
    EXPECT_LE(gap, 2 * kPictureSeconds);
    EXPECT_GE(gap, 0.5 * kPictureSeconds);
  }
  // Nor a stall anywhere else.
  for (std::size_t i = 1; i < pictures.size(); ++i)
    EXPECT_LE(pictures[i].at - pictures[i - 1].at, 2 * kPictureSeconds) << i;
  EXPECT_EQ(EngineAdvance(vs), third);
  vs = third;
}

TEST_F(FollowOnTest, AfterASeekTheNextPlaysOnToItsEnd) {
  vs = OpenRecordingFile(TripFile("0101124000012.mp4"));
  ASSERT_NE(vs, nullptr);
  EngineSeekFraction(vs, 0.2);
  PlayUntilShown(20);
  VideoState* next = OpenNext(vs, "0101124000013.mp4");
  ASSERT_NE(next, nullptr);
  // Every picture of the next one is shown.
  PlayUntil([&] {
    const std::vector<Shown> pictures = ShownSoFar();
    return pictures.size() - Join(pictures) >= std::size_t(kPicturesPerRecording);
  });
  vs = EngineAdvance(vs);
  EXPECT_EQ(vs, next);
  const std::vector<Shown> pictures = ShownSoFar();
  EXPECT_EQ(pictures.size() - Join(pictures), std::size_t(kPicturesPerRecording));
}

TEST_F(FollowOnTest, ClosingBeforeTheEndFreesTheFollowerToo) {
  vs = OpenRecordingFile(TripFile("0101124000011.mp4"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(OpenNext(vs, "0101124000012.mp4"), nullptr);
  PlayUntilShown(5);
  EXPECT_EQ(EngineAdvance(vs), vs);  // nothing took over
  EngineClose(vs);
  vs = nullptr;
  // Closing waited for every thread of both: the engine opens again at once.
  vs = OpenRecordingFile(TripFile("0101124000013.mp4"));
  ASSERT_NE(vs, nullptr);
  const std::size_t before = ShownSoFar().size();
  PlayUntilShown(before + 5);
  EXPECT_GE(ShownSoFar().size(), before + 5);
  EXPECT_GE(EnginePositionUs(vs), 0);
}

// A play or a pause given about when the next recording takes over is
// meant for it: given while the take-over is still to come (a play is
// carried out later, on the event thread), or to the recording that has just
// handed over (the caller's pointer a moment behind).
TEST_F(FollowOnTest, APlayOrAPauseAtTheTakeOverHoldsForTheNextRecording) {
  enum class When { PendingAtTakeOver, AfterTakeOver };
  struct Case {
    const char* name;
    bool play;  // else a pause
    When when;
  };
  for (const Case& c : {Case{"play pending", true, When::PendingAtTakeOver},
                        Case{"play after", true, When::AfterTakeOver},
                        Case{"pause after", false, When::AfterTakeOver}}) {
    SCOPED_TRACE(c.name);
    vs = OpenRecordingFile(TripFile("0101124000011.mp4"));
    ASSERT_NE(vs, nullptr);
    VideoState* next = OpenNext(vs, "0101124000012.mp4");
    ASSERT_NE(next, nullptr);
    // Up to the last picture, which waits, the decoder drained; paused
    // there for a play.
    const std::size_t start = ShownSoFar().size();
    PlayUntilShown(start + kPicturesPerRecording - 1);
    ASSERT_TRUE(WaitUntil([&] { return PictureWaiting() && vs->videoDrained.load() && vs->readAtEnd.load(); }, 5000));
    if (c.play) EnginePause(vs);
    if (c.when == When::PendingAtTakeOver) {
      // The event thread held, the last picture becomes due and its refresh
      // is queued before the play: the take-over comes first.
      {
        std::lock_guard live(engine_wide::liveStateLock);
        clock.Advance(0.5);
        ASSERT_TRUE(WaitUntil([&] { return vs->refreshPending.load() != 0; }, 5000));
        EnginePlay(vs);
      }
      ASSERT_TRUE(WaitUntil([&] { return vs->handedOver.load() != 0; }, 5000));
    } else {
      clock.Advance(0.5);
      ASSERT_TRUE(WaitUntil([&] { return vs->handedOver.load() != 0; }, 5000));
      if (c.play)
        EnginePlay(vs);
      else
        EnginePause(vs);
    }
    vs = EngineAdvance(vs);
    ASSERT_EQ(vs, next);
    EXPECT_TRUE(WaitUntil([&] { return EngineIsPaused(vs) == !c.play; }, 5000));
    // Playing, the next recording's pictures keep coming; paused, no more
    // than those already decoded.
    const std::size_t handed = ShownSoFar().size();
    PlayUntilShown(handed + 20);
    if (c.play)
      EXPECT_GE(ShownSoFar().size(), handed + 20);
    else
      EXPECT_LE(ShownSoFar().size(), handed + 3);
    EngineClose(vs);
    vs = nullptr;
  }
}

TEST_F(FollowOnTest, NoFollowerForNothingOrAMissingFile) {
  EXPECT_EQ(OpenNext(nullptr, "0101124000012.mp4"), nullptr);
  vs = OpenRecordingFile(TripFile("0101124000011.mp4"));
  ASSERT_NE(vs, nullptr);
  EXPECT_EQ(OpenNext(vs, "missing.mp4"), nullptr);
  // A failed open leaves room for a follower.
  EXPECT_NE(OpenNext(vs, "0101124000012.mp4"), nullptr);
}

}  // namespace
