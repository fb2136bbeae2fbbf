// Sound through SDL's disk driver, which writes what the device plays to a
// file: volume, silence while paused and away from normal speed, sound in
// step with the picture after the open, after a seek and back at normal
// speed; and the device's channel layout for 1 to 8 decoder channels.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/engine_clock.h"
#include "engine/video_state.h"
#include "engine_test_support.h"

namespace {

class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    target = new CountingTarget;
    ASSERT_EQ(EngineInit(target), 1);
  }
  static void TearDownTestSuite() {
    EngineShutdown();
    delete target;
  }

  // Plays the tone recording for `seconds` after it started, with `setUp`
  // run at the start; the 16-bit samples the device was given. `setUpAt` is
  // the sample the device had reached when setUp ran.
  std::vector<std::int16_t> Play(int volume, double seconds, const std::function<void(VideoState*)>& setUp,
                                 std::size_t* setUpAt = nullptr) {
    const QString file = dir.filePath(QString("sound%1.raw").arg(runs++));
    setenv("SDL_DISKAUDIOFILE", QFile::encodeName(file).constData(), 1);
    EngineSetVolume(volume);
    VideoState* vs = OpenFixture("tone.mp4");
    if (!vs) return {};
    // Started, however loaded the machine: the sound begins with the first
    // picture, and a device buffer of it is in the file.
    WaitUntil([vs] { return EnginePositionUs(vs) > 0 && vs->audioBytesMixed.load() > 2 * vs->audioHwBufferSize; },
              10000);
    if (setUpAt) *setUpAt = static_cast<std::size_t>(QFileInfo(file).size() / 2);
    if (setUp) setUp(vs);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    EngineClose(vs);
    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = raw.readAll();
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
  }

  static int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
  }

  static constexpr std::size_t kSamplesPerSecond = 48000 * 2;  // stereo
  static CountingTarget* target;
  QTemporaryDir dir;
  int runs = 0;
};

CountingTarget* AudioTest::target = nullptr;

TEST_F(AudioTest, VolumeScalesTheAmplitude) {
  const auto full = Play(128, 1.2, nullptr);
  const auto half = Play(64, 1.2, nullptr);
  ASSERT_GT(full.size(), kSamplesPerSecond / 2);
  ASSERT_GT(half.size(), kSamplesPerSecond / 2);
  // A loud steady tone (about -8 dB after AAC); the last half second.
  const int fullPeak = Peak(full, full.size() - kSamplesPerSecond / 2, full.size());
  const int halfPeak = Peak(half, half.size() - kSamplesPerSecond / 2, half.size());
  EXPECT_GT(fullPeak, 8000);
  EXPECT_NEAR(static_cast<double>(halfPeak) / fullPeak, 0.5, 0.03);
}

TEST_F(AudioTest, SilentWhilePausedAndAtOtherSpeeds) {
  struct Case {
    const char* name;
    std::function<void(VideoState*)> setUp;
  };
  const Case cases[] = {
      {"paused", [](VideoState* vs) { EnginePause(vs); }},
      {"speed 2", [](VideoState* vs) { EngineSetSpeed(vs, 2, true); }},
      {"speed 1/2", [](VideoState* vs) { EngineSetSpeed(vs, 2, false); }},
  };
  for (const Case& c : cases) {
    std::size_t setUpAt = 0;
    const auto samples = Play(128, 1.0, c.setUp, &setUpAt);
    ASSERT_GT(samples.size(), setUpAt + kSamplesPerSecond / 2) << c.name;  // the device kept running
    EXPECT_GT(Peak(samples, 0, setUpAt), 0) << c.name;  // sound before
    // Silence once the blocks already handed to the device have played.
    EXPECT_EQ(Peak(samples, setUpAt + kSamplesPerSecond / 5, samples.size()), 0) << c.name;
  }
}

// A picture as it was shown, with where the device was in the sound then.
struct ShownWithSound {
  double pts;
  double shownTime;  // engine clock, seconds
  std::uint64_t seeks;
  double speed;
  std::int64_t callbackUs;  // the device's last callback began then...
  long long callbackByte;   // ...at this byte of everything it was given
};

// Sound bytes (16-bit, all channels) at which a burst starts: the first loud
// sample after at least 100 ms of quiet.
std::vector<long long> BurstStarts(const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::vector<long long> starts;
  long long quietSince = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const long long frame = static_cast<long long>(i) / channels;
    if (std::abs(int{samples[i]}) > 8000) {
      if (frame - quietSince > rate / 10) starts.push_back(frame * channels * 2);
      quietSince = frame;
    }
  }
  return starts;
}

// Plays bursts.mp4 into its own sound file and keeps every picture shown
// with where the device was in the sound at that moment.
class SoundAndPictures {
 public:
  explicit SoundAndPictures(const QString& file) : file_(file) {
    setenv("SDL_DISKAUDIOFILE", QFile::encodeName(file).constData(), 1);
    EngineSetVolume(128);
    EngineSetShowObserver([this](const ShownPictureInfo& info) {
      VideoState* vs = playing_.load();
      if (!vs) return;
      ShownWithSound s{info.pts, info.shownTime, info.seeks, info.speed, 0, 0};
      for (;;) {
        const unsigned before = vs->audioCallbackSequence.load();
        s.callbackUs = vs->audioCallbackTime.load();
        s.callbackByte = vs->audioCallbackStartByte.load();
        if (before % 2 == 0 && vs->audioCallbackSequence.load() == before) break;
      }
      std::lock_guard guard(lock_);
      shown_.push_back(s);
    });
    vs_ = OpenFixture("bursts.mp4");
    playing_ = vs_;
  }
  ~SoundAndPictures() { Close(); }

  VideoState* state() const { return vs_; }
  // Whether pictures of the start `seeks` have been shown for `seconds`.
  bool Played(std::uint64_t seeks, double seconds) {
    std::lock_guard guard(lock_);
    double first = -1;
    for (const ShownWithSound& s : shown_) {
      if (s.seeks != seeks) continue;
      if (first < 0) first = s.shownTime;
      if (s.shownTime - first >= seconds) return true;
    }
    return false;
  }
  // Closes the recording and reads the sound; false when there is none.
  bool Close() {
    if (!vs_) return false;
    channels_ = vs_->targetParams.channels;
    rate_ = vs_->targetParams.rate;
    hwBufferBytes_ = vs_->audioHwBufferSize;
    syncBand_ = vs_->audioDiffThreshold;
    playing_ = nullptr;
    EngineSetShowObserver(nullptr);
    EngineClose(vs_);
    vs_ = nullptr;
    QFile raw(file_);
    if (!raw.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = raw.readAll();
    samples_.resize(bytes.size() / 2);
    std::memcpy(samples_.data(), bytes.constData(), samples_.size() * 2);
    return true;
  }
  std::vector<ShownWithSound> Shown() {
    std::lock_guard guard(lock_);
    return shown_;
  }
  // How far the sound may be off the picture on average before the engine
  // corrects it (seconds; known once closed). A device off its rate holds
  // the sound at the edge of this band, so the checks allow the band and a
  // margin for the bursts' detection and the wake-ups of a loaded machine.
  double AllowedDifference() const { return syncBand_ + kMeasurementMargin; }

  // For each picture picked, the byte the device plays at the moment it is
  // shown (by the engine's own reckoning of the device's delay: one device
  // buffer) is looked up in what the disk driver wrote: the time of the
  // sound there, counted from the burst before it, less the picture's time.
  // The middle of those differences, or NaN with fewer than 20 pictures.
  double MedianDifference(const std::function<bool(const ShownWithSound&)>& picked) {
    const std::vector<long long> bursts = BurstStarts(samples_, channels_, rate_);
    if (bursts.size() < 4) return std::nan("");
    const double bytesPerSecond = 2.0 * channels_ * rate_;
    const double deviceDelay = hwBufferBytes_ / bytesPerSecond;
    std::vector<double> differences;
    for (const ShownWithSound& s : Shown()) {
      if (!picked(s)) continue;
      const double heard = s.callbackByte + (s.shownTime - s.callbackUs / 1e6 - deviceDelay) * bytesPerSecond;
      auto after = std::upper_bound(bursts.begin(), bursts.end(), static_cast<long long>(heard));
      if (after == bursts.begin()) continue;  // the first burst may be cut by the start
      const double fromBurst = (heard - *(after - 1)) / bytesPerSecond;
      // The burst before is at a whole half second of the recording.
      const double burstTime = std::round((s.pts - fromBurst) / 0.5) * 0.5;
      differences.push_back(burstTime + fromBurst - s.pts);
    }
    if (differences.size() < 20) return std::nan("");
    std::sort(differences.begin(), differences.end());
    return differences[differences.size() / 2];
  }

  // How fast the disk driver took the sound over the pictures picked, as a
  // share of its rate. It sleeps a whole number of milliseconds after each
  // write (21 ms for 21.3 ms of sound), so it runs 1.6 % fast when idle and
  // slower with every late wake-up on a loaded machine (0.93 seen at a load
  // of 3 per core). The engine lines the sound up once, against the picture
  // on screen, and then corrects it only beyond two device buffers (42.7 ms
  // at 48 kHz) and by at most 10 %: a device off its rate drifts to the edge
  // of that band. Given with a failure, to tell such a device from a fault
  // of the sync.
  double DevicePace(const std::function<bool(const ShownWithSound&)>& picked) {
    const ShownWithSound* first = nullptr;
    const ShownWithSound* last = nullptr;
    const std::vector<ShownWithSound> shown = Shown();
    for (const ShownWithSound& s : shown)
      if (picked(s)) (first ? last : first) = &s;
    if (!first || !last || last->callbackUs <= first->callbackUs) return std::nan("");
    const double seconds = (last->callbackUs - first->callbackUs) / 1e6;
    return (last->callbackByte - first->callbackByte) / seconds / (2.0 * channels_ * rate_);
  }

 private:
  QString file_;
  VideoState* vs_ = nullptr;
  std::atomic<VideoState*> playing_{nullptr};
  std::mutex lock_;
  std::vector<ShownWithSound> shown_;  // guarded by lock_
  std::vector<std::int16_t> samples_;
  int channels_ = 0, rate_ = 0, hwBufferBytes_ = 0;
  double syncBand_ = 0;
  static constexpr double kMeasurementMargin = 0.010;
};

TEST_F(AudioTest, SoundLinesUpWithThePictureAfterTheOpenAndAfterASeek) {
  // The recording is silent but for a short burst every half second (on
  // every 15th picture); the pictures from half a second after the open or
  // the seek on count.
  SoundAndPictures run(dir.filePath("bursts.raw"));
  VideoState* vs = run.state();
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return run.Played(0, 1.6); }, 10000));
  EngineSeekFraction(vs, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return run.Played(1, 1.6); }, 10000));
  ASSERT_TRUE(run.Close());
  const std::vector<ShownWithSound> shown = run.Shown();
  for (std::uint64_t seeks : {0u, 1u}) {
    SCOPED_TRACE(seeks ? "after the seek" : "after the open");
    // Each picture's moment on screen jitters on a busy machine; the
    // sound runs on evenly: the middle of the differences counts.
    double first = -1;
    for (const ShownWithSound& s : shown)
      if (s.seeks == seeks) {
        first = s.shownTime;
        break;
      }
    const auto picked = [&](const ShownWithSound& s) {
      const double since = s.shownTime - first;
      return s.seeks == seeks && since >= 0.5 && since <= 1.5;
    };
    const double median = run.MedianDifference(picked);
    ASSERT_FALSE(std::isnan(median)) << "too few pictures with sound";
    EXPECT_NEAR(median, 0.0, run.AllowedDifference()) << "device pace " << run.DevicePace(picked);
  }
}

TEST_F(AudioTest, SoundLinesUpWithThePictureBackAtNormalSpeed) {
  // A moment at another speed, then normal speed again: from half a second
  // after the return on, the sound is in step with the picture again.
  struct Case {
    const char* name;
    int n;
    bool faster;
  };
  const Case cases[] = {{"from 2x", 2, true}, {"from 1/2x", 2, false}};
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundAndPictures run(dir.filePath(QString("back%1.raw").arg(runs++)));
    VideoState* vs = run.state();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return run.Played(0, 0.6); }, 10000));
    EngineSetSpeed(vs, c.n, c.faster);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const double back = WallClock();
    EngineSetSpeed(vs, 1, true);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto shown = run.Shown();
          return !shown.empty() && shown.back().shownTime - back >= 1.6;
        },
        10000));
    ASSERT_TRUE(run.Close());
    const auto picked = [&](const ShownWithSound& s) {
      const double since = s.shownTime - back;
      return s.speed == 1.0 && since >= 0.5 && since <= 1.5;
    };
    const double median = run.MedianDifference(picked);
    ASSERT_FALSE(std::isnan(median)) << "too few pictures with sound";
    EXPECT_NEAR(median, 0.0, run.AllowedDifference()) << "device pace " << run.DevicePace(picked);
  }
}

TEST(AudioFormatTest, DeviceLayoutForEachChannelCount) {
  const int expected[] = {0, 1, 2, 2, 4, 4, 6, 6, 6};  // by decoder channel count
  unsetenv("SDL_AUDIO_CHANNELS");
  for (int channels = 1; channels <= 8; ++channels) {
    AVCodecContext* decoder = avcodec_alloc_context3(nullptr);
    decoder->sample_rate = 48000;
    av_channel_layout_default(&decoder->ch_layout, channels);
    AudioParams wanted;
    ASSERT_EQ(ChooseAudioFormat(decoder, &wanted), 0);
    EXPECT_EQ(wanted.channels, expected[channels]) << channels << " channels";
    EXPECT_EQ(wanted.channelLayout.nb_channels, expected[channels]);
    EXPECT_EQ(wanted.rate, 48000);
    avcodec_free_context(&decoder);
  }
}

TEST(AudioFormatTest, EnvironmentChoosesAndBadRatesFail) {
  AVCodecContext* decoder = avcodec_alloc_context3(nullptr);
  av_channel_layout_default(&decoder->ch_layout, 6);
  decoder->sample_rate = 44100;
  AudioParams wanted;
  setenv("SDL_AUDIO_CHANNELS", "2", 1);
  ASSERT_EQ(ChooseAudioFormat(decoder, &wanted), 0);
  EXPECT_EQ(wanted.channels, 2);
  unsetenv("SDL_AUDIO_CHANNELS");
  decoder->sample_rate = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ChooseAudioFormat(decoder, &wanted), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid sample rate or channel count!\n");
  avcodec_free_context(&decoder);
}

}  // namespace
