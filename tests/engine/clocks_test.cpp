// Display pacing, pause arithmetic and drift compensation with a driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine_wide.h"
#include "engine/video_state.h"
#include "engine_test_support.h"

namespace {

// Feeds pictures to RefreshPicture as the decoding thread would and records
// when each is shown on the driven clock.
class Pacer {
 public:
  Pacer() {
    SetEngineClock(&clock);
    vs.videoStreamIndex = 0;
    vs.frameTimer = clock.Seconds();
  }
  ~Pacer() { SetEngineClock(nullptr); }

  void Queue(double pts) {
    PictureSlot& slot = vs.pictures[vs.pictureWriteIndex];
    slot.pts = pts;
    vs.pictureWriteIndex = (vs.pictureWriteIndex + 1) % 2;
    std::lock_guard guard(vs.pictureLock);
    slot.skip = 0;
    ++vs.pictureCount;
  }

  // Shows the next `count` pictures of `ptsList`.
  void Show(const std::vector<double>& ptsList) {
    for (double pts : ptsList) {
      Queue(pts);
      for (int ticks = 0; vs.pictureCount > 0 && ticks < 100000; ++ticks) RefreshPicture(&vs);
      shownAt.push_back(clock.Seconds());
    }
  }

  std::vector<double> Intervals(std::size_t from = 1) const {
    std::vector<double> gaps;
    for (std::size_t i = from; i < shownAt.size(); ++i) gaps.push_back(shownAt[i] - shownAt[i - 1]);
    return gaps;
  }

  DrivenClock clock;
  VideoState vs;
  std::vector<double> shownAt;
};

std::vector<double> Frames(double first, int count, double step) {
  std::vector<double> pts;
  for (int i = 0; i < count; ++i) pts.push_back(first + i * step);
  return pts;
}

TEST(PacingTest, PicturesFollowTheSpeed) {
  struct Case {
    double speed;
    double interval;
  };
  for (const Case& c : {Case{2.0, 0.020}, Case{0.25, 0.160}, Case{1.0, 0.040}}) {
    Pacer pacer;
    pacer.vs.speed = c.speed;
    pacer.Show(Frames(0, 8, 0.040));
    // From the third picture on the duration is known and the pace steady.
    for (double gap : pacer.Intervals(3)) EXPECT_NEAR(gap, c.interval, 0.0051) << "speed " << c.speed;
  }
}

TEST(PacingTest, HoldUpMovesTheTimerOnWithoutHurrying) {
  Pacer pacer;
  pacer.Show(Frames(0, 5, 0.040));
  const double timerBefore = pacer.vs.frameTimer;
  pacer.clock.Advance(0.201);  // the display was held up
  pacer.Show(Frames(0.200, 3, 0.040));
  EXPECT_NEAR(pacer.vs.frameTimer - timerBefore, 0.280, 1e-6);  // a 0.2 s jump, then two pictures
  const std::vector<double> gaps = pacer.Intervals();
  EXPECT_NEAR(gaps[4], 0.201, 0.0051);  // the late picture comes at once
  EXPECT_NEAR(gaps[5], 0.039, 0.0051);  // and the next at its own pace
  EXPECT_NEAR(gaps[6], 0.040, 0.0051);
}

TEST(PacingTest, TimestampGapsKeepThePreviousDuration) {
  Pacer pacer;
  std::vector<double> pts = Frames(0, 4, 0.040);
  for (double p : {2.120, 2.160, 1.000, 1.040}) pts.push_back(p);  // a jump forward, then back
  pacer.Show(pts);
  for (double gap : pacer.Intervals(2)) EXPECT_NEAR(gap, 0.040, 0.0051);
}

TEST(PacingTest, NoWaitShowsAtOnce) {
  Pacer pacer;
  pacer.Show(Frames(0, 3, 0.040));
  pacer.vs.noWait = 1;
  pacer.Show(Frames(0.120, 2, 0.040));
  for (double gap : pacer.Intervals(3)) EXPECT_LT(gap, 0.001);
}

TEST(TogglePauseTest, ResumingMovesTheTimerByThePausedTime) {
  struct Case {
    int readPauseResult;
    double expectedPts;
  };
  for (const Case& c : {Case{0, 8.0}, Case{AVERROR(ENOSYS), 5.0}}) {
    DrivenClock clock;
    SetEngineClock(&clock);
    VideoState vs;
    vs.videoStreamIndex = 0;
    const double t0 = clock.Seconds();
    vs.frameTimer = t0;
    SetVideoClock(&vs, 5.0, 0);  // picture at 5 s shown at t0
    vs.paused = 1;
    vs.readPauseResult = c.readPauseResult;
    clock.Advance(3.0);
    TogglePause(&vs);
    EXPECT_EQ(vs.paused, 0);
    EXPECT_NEAR(vs.frameTimer, t0 + 3.0, 1e-6);
    EXPECT_NEAR(vs.videoCurrentPts, c.expectedPts, 1e-6);
    EXPECT_NEAR(vs.videoCurrentPtsDrift + clock.Seconds(), 8.0, 1e-6);  // the running clock
    TogglePause(&vs);
    EXPECT_EQ(vs.paused, 1);
    SetEngineClock(nullptr);
  }
}

class AdjustSamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineClock(&clock);
    vs.videoStreamIndex = 0;
    vs.sourceParams.rate = 48000;
    SetupAudioDriftAveraging(&vs, 48000);
  }
  void TearDown() override { SetEngineClock(nullptr); }
  // The audio clock `behind` seconds behind the video clock.
  void AudioBehind(double behind) {
    vs.videoCurrentPtsDrift = 10.0 - clock.Seconds();
    vs.audioCurrentPtsDrift = 10.0 - behind - clock.Seconds();
  }
  DrivenClock clock;
  VideoState vs;
};

TEST_F(AdjustSamplesTest, ClampsToTenPercentOnceTheAverageIsPrimed) {
  AudioBehind(0.5);
  for (int i = 0; i < kAudioDiffAvgCount; ++i) EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 1024) << i;
  EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 921);
  AudioBehind(-0.5);  // ahead: stretched, up to 10 % more
  for (int i = 0; i < 40; ++i) AdjustAudioSamples(&vs, 1024);
  EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 1126);
}

TEST_F(AdjustSamplesTest, SmallDifferencesAndHugeLeadsAreLeftAlone) {
  AudioBehind(0.0008);  // within the band of 1 ms
  for (int i = 0; i < 40; ++i) EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 1024);
  AudioBehind(-12.0);  // audio 12 s ahead: no sync, averaging restarts
  EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 1024);
  EXPECT_EQ(vs.audioDiffAvgCount, 0);
  vs.videoStreamIndex = -1;  // without video the sound is master
  AudioBehind(0.5);
  EXPECT_EQ(AdjustAudioSamples(&vs, 1024), 1024);
}

// A device that takes its samples faster or slower than its rate: the sound
// drifts off the picture by the difference, less what the samples added or
// left out make up. After a few seconds of frames the sound stays within
// about the band of the picture, not at its edge.
TEST_F(AdjustSamplesTest, LearnsTheDevicePace) {
  for (const double pace : {1.016, 0.93, 1.09}) {
    SCOPED_TRACE(pace);
    SetupAudioDriftAveraging(&vs, 48000);
    double behind = 0;
    double worst = 0;
    for (int frame = 0; frame < 600; ++frame) {
      AudioBehind(behind);
      const int wanted = AdjustAudioSamples(&vs, 1024);
      behind += (wanted / pace - 1024) / 48000.0;
      if (frame >= 300) worst = std::max(worst, std::fabs(behind));
    }
    EXPECT_LT(worst, 0.0015);
  }
}

}  // namespace
