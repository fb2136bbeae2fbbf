// The engine through its façade on real recordings, with SDL's dummy audio.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "damaged_recordings.h"

#include "engine/engine_wide.h"
#include "engine/video_state.h"
#include "engine_test_support.h"
#include "platform/message_ids.h"
#include "platform/window_message.h"
#include "render/software_render_impl.h"
#include "support/message_recorder.h"
#include "support/special_files.h"

namespace {


class PlaybackTest : public EngineSuite {
 protected:
  void SetUp() override { engine_wide::notifyWindow = log.Handle(); }
  void TearDown() override {
    // A failed ASSERT leaves the test early with the recording still open. It is closed here
    // before the message handle is withdrawn.
    if (vs) EngineClose(vs);
    engine_wide::notifyWindow = 0;
  }

  // The engine runs for the whole suite, so tests compare this count with one taken earlier
  // instead of expecting absolute values.
  static long long Shown() { return Renderer()->ShownCount(); }
  // A position of -1 is how the façade reports the end of the recording.
  bool WaitForEnd(int timeoutMs = 20000) {
    return WaitUntil([this] { return EnginePositionUs(vs) == -1; }, timeoutMs);
  }
  // Pauses and waits until the pictures already decoded have been shown.
  long long PauseAndSettle() {
    EnginePause(vs);
    // Pictures can still appear shortly after the pause. The count is taken as settled once it has
    // stood still for 400 ms, and later checks measure from it.
    return WaitQuiet(Shown, 400);
  }

  MessageRecorder log;
  VideoState* vs = nullptr;
};

TEST_F(PlaybackTest, PlaysToTheEndAndStaysEndedUntilTheNextOpen) {
  // Taken before opening, because pictures may be shown before EngineOpen's caller gets to run
  // again.
  const long long before = Shown();
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  EXPECT_TRUE(WaitUntil([this] { return EnginePositionUs(vs) > 0; }, 5000));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Shown() - before, 90);  // every picture of the recording
  EXPECT_EQ(EnginePositionFraction(vs), -1.0);
  // The end must last: a position that fell back to a normal value after the first -1 would be
  // caught by the second look.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(EnginePositionUs(vs), -1);
  EngineClose(vs);
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  EXPECT_GE(EnginePositionUs(vs), 0);
}

TEST_F(PlaybackTest, RecordingWithoutAudioPlaysAndEnds) {
  const long long before = Shown();
  vs = OpenFixture("noaudio.mp4");
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Shown() - before, 60);
}

// Nothing that is not a regular file opens, and nothing waits: a named pipe
// without a writer would hold a blocking open for ever.
TEST_F(PlaybackTest, AMissingFileOrOneThatIsNoRecordingFileGivesNoState) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir folder(dir.path());
  ASSERT_TRUE(PutSpecialFile(folder.filePath("pipe.mp4"), SpecialFile::NamedPipe));
  ASSERT_TRUE(PutSpecialFile(folder.filePath("zero.mp4"), SpecialFile::DeviceLink));
  ASSERT_TRUE(folder.mkdir("folder.mp4"));
  for (const char* name : {"no-such-recording.mp4", "pipe.mp4", "zero.mp4", "folder.mp4"}) {
    testing::internal::CaptureStderr();
    vs = OpenRecordingFile(folder.filePath(name));
    EXPECT_EQ(vs, nullptr) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to initialize VideoState!\n") << name;
  }
}

TEST_F(PlaybackTest, SeekWhilePausedShowsTheNewPositionAndStaysPaused) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  const long long base = Shown();
  ASSERT_TRUE(WaitUntil([&] { return Shown() > base + 3; }, 5000));
  const long long paused = PauseAndSettle();
  EngineSeekFraction(vs, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return Shown() > paused; }, 5000));
  const long long afterSeek = WaitQuiet(Shown, 400);
  EXPECT_TRUE(EngineIsPaused(vs));
  EXPECT_LE(afterSeek - paused, 3);  // the settling pictures, then it waits again
  // Half of the 3 s recording.
  EXPECT_NEAR(vs->videoCurrentPts.load(), 1.5, 0.15);
}

// Paused, the engine's threads sleep until something gives them work again;
// play, a seek, a step and the close each still reach them.
class PausedWakesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    SetEngineClock(&clock);
  }
  void TearDown() override {
    PlaybackTest::TearDown();  // closes the recording: its threads are gone
    vs = nullptr;
    SetEngineClock(nullptr);
  }
  // Pauses, waits until the pictures already decoded have been shown, and
  // counts the wake-ups of the engine's threads over a quiet stretch.
  long long WakesWhilePaused() {
    PauseAndSettle();
    const long long before = clock.wakes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return clock.wakes.load() - before;
  }

  WakeCountingClock clock;
};

TEST_F(PausedWakesTest, ThreadsSleepUntilPlaySeekStepOrClose) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  long long shown = Shown();
  ASSERT_TRUE(WaitUntil([&] { return Shown() > shown + 3; }, 5000));
  EXPECT_LE(WakesWhilePaused(), 2);

  shown = Shown();
  EnginePlay(vs);
  ASSERT_TRUE(WaitUntil([&] { return Shown() > shown + 3; }, 5000));
  EXPECT_LE(WakesWhilePaused(), 2);

  shown = Shown();
  EngineSeekFraction(vs, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return Shown() > shown; }, 5000));
  EXPECT_LE(WakesWhilePaused(), 2);
  EXPECT_NEAR(vs->videoCurrentPts.load(), 1.5, 0.15);

  shown = Shown();
  EngineStep(vs);
  ASSERT_TRUE(WaitUntil([&] { return Shown() == shown + 1 && EngineIsPaused(vs); }, 3000));
  EXPECT_LE(WakesWhilePaused(), 2);
  EXPECT_EQ(Shown(), shown + 1);

  EngineClose(vs);  // returns only once every thread has ended
  vs = nullptr;
}

TEST_F(PlaybackTest, TwoStepsWhilePausedShowTwoPictures) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  const long long base = Shown();
  ASSERT_TRUE(WaitUntil([&] { return Shown() > base + 3; }, 5000));
  const long long paused = PauseAndSettle();
  const double ptsBefore = vs->videoCurrentPts;
  EngineStep(vs);
  // Waiting for the pause as well as the picture makes sure the first step is over before the
  // second is asked for.
  ASSERT_TRUE(WaitUntil([&] { return Shown() == paused + 1 && EngineIsPaused(vs); }, 3000));
  EngineStep(vs);
  ASSERT_TRUE(WaitUntil([&] { return Shown() == paused + 2; }, 3000));
  EXPECT_EQ(WaitQuiet(Shown, 300), paused + 2);
  EXPECT_TRUE(EngineIsPaused(vs));
  // Two picture intervals at 30 per second, about 0.067 s, so neither step skipped or repeated a
  // picture.
  EXPECT_NEAR(vs->videoCurrentPts - ptsBefore, 2.0 / 30, 0.005);
}

// On a clock that moves only when the test says so: a picture queued but
// not yet due stays queued, so whatever a paused engine would show beyond
// the picture asked for comes out once the test lets the time run on.
class ExactPausedTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    SetEngineClock(&clock);
    EngineSetShowObserver([this](const ShownPictureInfo& info) {
      std::lock_guard guard(lock);
      shown.push_back(info);
    });
  }
  void TearDown() override {
    PlaybackTest::TearDown();
    vs = nullptr;
    EngineSetShowObserver(nullptr);
    SetEngineClock(nullptr);
  }
  std::size_t Count() {
    std::lock_guard guard(lock);
    return shown.size();
  }
  ShownPictureInfo Last() {
    std::lock_guard guard(lock);
    return shown.empty() ? ShownPictureInfo{} : shown.back();
  }
  // Lets time pass, half a second at a time, until no more pictures come
  // (a few rounds at most): the number shown by then.
  std::size_t Rest() {
    std::size_t count = Count();
    for (int round = 0; round < 4; ++round) {
      clock.Advance(0.5);
      const auto now = static_cast<std::size_t>(WaitQuiet([this] { return static_cast<long long>(Count()); }, 300));
      if (now == count) break;
      count = now;
    }
    return count;
  }
  // Opens tone.mp4 and pauses it once its first picture is on screen.
  void OpenPaused() {
    vs = OpenFixture("tone.mp4");
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([this] { return Count() > 0; }, 5000));
    EnginePause(vs);
    Rest();
  }

  // Gives fn's requests with the event thread held (it takes the state
  // lock for each event), so a play in fn is still pending when the next
  // request comes, however the threads are scheduled.
  static void WithEventsHeld(const std::function<void()>& fn) {
    std::lock_guard live(engine_wide::liveStateLock);
    fn();
  }

  static constexpr double kFrame = 1.0 / 30;
  ManualClock clock;
  std::mutex lock;
  std::vector<ShownPictureInfo> shown;  // guarded by lock
};

TEST_F(ExactPausedTest, SeekStepAndStepBackEachHoldTheirPicture) {
  OpenPaused();
  // The seek shows the picture at its target, and no other after it.
  EngineSeekFraction(vs, 0.5);
  ASSERT_TRUE(WaitUntil([this] { return Last().seeks == 1; }, 5000));
  const double target = Last().pts;
  const std::size_t afterSeek = Count();
  EXPECT_EQ(Rest(), afterSeek);
  EXPECT_NEAR(target, 1.5, kFrame);

  // The step shows the next picture at once and holds it.
  EngineStep(vs);
  ASSERT_TRUE(WaitUntil([&] { return Count() > afterSeek && EngineIsPaused(vs); }, 5000));
  EXPECT_EQ(Rest(), afterSeek + 1);
  EXPECT_NEAR(Last().pts - target, kFrame, 0.002);

  // The step back shows the seek's picture again and holds it.
  EngineStepBack(vs);
  ASSERT_TRUE(WaitUntil([this] { return Last().seeks == 2; }, 5000));
  EXPECT_EQ(Rest(), afterSeek + 2);
  EXPECT_NEAR(Last().pts, target, 0.002);
  EXPECT_TRUE(EngineIsPaused(vs));
}

TEST_F(ExactPausedTest, APauseOrAStepRightAfterPlayIsNotUndoneByIt) {
  OpenPaused();
  const std::size_t before = Count();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    WithEventsHeld([this] {
      EnginePlay(vs);
      EnginePause(vs);
    });
    EXPECT_EQ(Rest(), before);
    EXPECT_TRUE(EngineIsPaused(vs));
  }
  const double from = Last().pts;
  WithEventsHeld([this] {
    EnginePlay(vs);
    EngineStep(vs);
  });
  ASSERT_TRUE(WaitUntil([&] { return Count() > before; }, 5000));
  EXPECT_EQ(Rest(), before + 1);
  EXPECT_TRUE(EngineIsPaused(vs));
  EXPECT_NEAR(Last().pts - from, kFrame, 0.002);
}

TEST_F(ExactPausedTest, AStepAskedAsTheSeeksPictureComesShowsTheOneAfterIt) {
  OpenPaused();
  // The step goes up while the seek's picture is being shown, the earliest a
  // viewer could ask for it: that picture is on screen already, so the step
  // still shows the next one.
  std::atomic<long> stepAt{-1};
  EngineSetShowObserver([this, &stepAt](const ShownPictureInfo& info) {
    std::lock_guard guard(lock);
    shown.push_back(info);
    if (info.seeks == stepAt.load()) {
      stepAt = -1;
      EngineStep(vs);
    }
  });
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE(round);
    const std::size_t before = Count();
    stepAt = round;
    EngineSeekFraction(vs, 0.25 + 0.05 * round);
    ASSERT_TRUE(WaitUntil([&] { return Count() > before && stepAt.load() < 0; }, 5000));
    ASSERT_EQ(Rest(), before + 2);
    std::lock_guard guard(lock);
    EXPECT_NEAR(shown.back().pts - shown[before].pts, kFrame, 0.002);
    EXPECT_TRUE(EngineIsPaused(vs));
  }
}

TEST_F(PlaybackTest, SpeedsWithoutSoundAreSilentAndEndAtNinetyNinePercent) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  EngineSetSpeed(vs, 3, true);  // sound plays from half to twice speed only
  const long long mixed = vs->audioBytesMixed.load();
  ASSERT_TRUE(WaitForEnd(10000));
  EXPECT_EQ(vs->audioBytesMixed.load(), mixed);  // no sound after the change
  EXPECT_GE(vs->videoClock.load(), 0.99 * 3.0);
}

TEST_F(PlaybackTest, EndAtFourTimesIsReportedWithTheLastPicture) {
  // A 10 s recording at 4x on a clock the test moves on in steps of a
  // quarter millisecond while a picture waits for its time and once the
  // decoder has given out everything: the end must be known within one
  // picture interval (at 4x) of the last picture's showing.
  ManualClock clock;
  // Set before opening, so that the times compared below all come from this clock. It is a local
  // object, so the recording is closed before the clock is taken away again.
  SetEngineClock(&clock);
  std::mutex lock;
  std::vector<ShownPictureInfo> shown;  // guarded by lock
  EngineSetShowObserver([&](const ShownPictureInfo& info) {
    std::lock_guard guard(lock);
    shown.push_back(info);
  });
  vs = OpenFixture("ten.mp4");
  ASSERT_NE(vs, nullptr);
  EngineSetSpeed(vs, 4, true);
  bool ended = false;
  // The limit only stops a run that never ends: 40,000,000 steps of 0.25 ms would be 10,000 s of
  // engine time.
  for (long step = 0; step < 40000000 && !ended; ++step) {
    bool waiting;
    {
      std::lock_guard guard(vs->pictureLock);
      // Time stands still while the decoder is still working on the next picture. Otherwise slow
      // decoding would count as playing time and the measured end would depend on the machine.
      waiting = vs->pictureCount > 0 || vs->videoDrained.load();
    }
    if (waiting) clock.Advance(0.00025);
    std::this_thread::yield();
    ended = EnginePositionUs(vs) == -1;
  }
  // The observer refers to the local list and lock, so it is removed before they are read without
  // locking and go out of scope.
  EngineSetShowObserver(nullptr);
  ASSERT_TRUE(ended);
  // Read while the recording is still open, since vs must not be used after EngineClose.
  const double endAt = vs->endedAt.load();
  EngineClose(vs);
  vs = nullptr;
  SetEngineClock(nullptr);
  ASSERT_EQ(shown.size(), 300u);
  // One interval at 4x is about 8.3 ms, or some 33 clock steps.
  EXPECT_LE(endAt - shown.back().shownTime, 1.0 / 30 / 4);
  EXPECT_GE(endAt, shown.back().shownTime);
}

TEST_F(PlaybackTest, SecondSeekWhileOneIsPendingIsDropped) {
  VideoState state;  // not running: the request stays pending
  state.containerOpen = 1;
  state.durationUs = 10000000;
  EngineSeekFraction(&state, 0.25);
  EngineSeekFraction(&state, 0.75);
  // 0.25 of 10,000,000 µs. Had the second seek replaced the first, this would be 7,500,000.
  EXPECT_EQ(state.seekTarget.load(), 2500000);
  struct Case {
    double fraction;
    std::int64_t target;
  };
  for (const Case& c : {Case{0.0, 0}, Case{1e-9, 0}, Case{1.0, 10000000}}) {
    // Nothing runs that would carry out the request, so it is cleared by hand; otherwise the next
    // seek would be dropped. The fraction 1e-9 gives 0.01 µs, which is cut to 0.
    state.seekRequest = 0;
    EngineSeekFraction(&state, c.fraction);
    EXPECT_EQ(state.seekTarget.load(), c.target) << c.fraction;
  }
}

TEST_F(PlaybackTest, ClosingEndsEveryThreadInEveryStage) {
  // During playback, right after a seek, at the end.
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  // The base count is taken once, when the lambda is made, so this waits for three more pictures.
  ASSERT_TRUE(WaitUntil([base = Shown()] { return Shown() > base + 2; }, 5000));
  EngineClose(vs);
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitUntil([base = Shown()] { return Shown() > base + 2; }, 5000));
  EngineSeekFraction(vs, 0.6);
  // Closed without waiting, so the seek may still be pending or under way.
  EngineClose(vs);
  vs = OpenFixture("noaudio.mp4");
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitForEnd());
  EngineClose(vs);
  vs = nullptr;
}

TEST_F(PlaybackTest, ReadErrorIsPostedAndCloseStillEnds) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitUntil([base = Shown()] { return Shown() > base; }, 5000));
  testing::internal::CaptureStderr();
  vs->testReadError = 1;
  ASSERT_TRUE(WaitUntil([this] { return !log.received.empty(); }, 5000));
  EXPECT_EQ(log.received.front().id, static_cast<int>(WM_PLAYBACK_ERROR));
  EXPECT_EQ(log.received.front().wParam, WParam{1});
  const auto start = std::chrono::steady_clock::now();
  EngineClose(vs);
  vs = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[0] READ Error, ic->pb->error = "), std::string::npos);
}

// Recordings whose data gives out early or cannot be decoded end once the
// demuxer has nothing more and the decoders are drained, however little was
// shown: none of them may keep the engine waiting.
struct EarlyEnd {
  const char* name;
  Damage damage;
  bool growing;  // written on while it plays, slower than it plays
};

class PlaybackEndsEarly : public PlaybackTest, public testing::WithParamInterface<EarlyEnd> {};

TEST_P(PlaybackEndsEarly, EndsWithinTwoSeconds) {
  QFile source(FixtureFile("faststart.mp4"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray whole = source.readAll();
  const QByteArray damaged = DamagedCopy(whole, GetParam().damage);
  ASSERT_FALSE(damaged.isEmpty());
  QTemporaryDir dir;
  QFile file(dir.filePath("0101123000012.mp4"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(damaged);
  file.flush();
  std::atomic<bool> stop{false};
  std::thread writer;
  if (GetParam().growing) {
    writer = std::thread([&] {
      for (qsizetype at = damaged.size(); at < whole.size() && !stop; at += 2048) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        file.write(whole.mid(at, 2048));
        file.flush();
      }
    });
  }
  const auto start = std::chrono::steady_clock::now();
  vs = OpenRecordingFile(file.fileName());
  ASSERT_NE(vs, nullptr);
  const bool ended = WaitForEnd(2000);
  stop = true;
  if (writer.joinable()) writer.join();
  EXPECT_TRUE(ended) << "still playing after "
                     << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s";
  EXPECT_TRUE(log.received.empty());  // an end, not a read error
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, PlaybackEndsEarly,
    testing::Values(EarlyEnd{"HeaderAnd4KiBOfMediaData", Damage::kHeaderAnd4KiB, false},
                    EarlyEnd{"CutShort", Damage::kCutShort, false},
                    EarlyEnd{"PicturesThatCannotBeDecoded", Damage::kUndecodable, false},
                    EarlyEnd{"TablesPointingPastTheEnd", Damage::kTablesPastTheEnd, false},
                    EarlyEnd{"GrowingWhileItPlays", Damage::kHeaderAnd4KiB, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlaybackTest, CapturesThePictureOnScreen) {
  vs = OpenFixture("tone.mp4");
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitUntil([base = Shown()] { return Shown() > base + 2; }, 5000));
  std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  ASSERT_EQ(EngineCapturePicture(vs, &pixels, &width, &height, &pitch), 0);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // Four bytes per pixel and no padding between rows, so the loop below covers exactly the
  // picture.
  EXPECT_EQ(pitch, 1280 * 4);
  long long sum = 0;
  for (int i = 0; i < pitch * height; ++i) sum += pixels[i];
  EXPECT_GT(sum, 0);  // a picture, not the black surface
  // The captured buffer belongs to the caller and is released with free, not delete.
  std::free(pixels);
}

}  // namespace
