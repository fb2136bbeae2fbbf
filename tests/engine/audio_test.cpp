// Sound through SDL's disk driver, which writes what the device plays to a
// file: volume, silence while paused and below half or above twice speed,
// the pitch and length of the sound at half and twice speed, sound in step
// with the picture after the open, a seek and a pause, and at each speed with
// sound; and the device's channel layout for 1 to 8 decoder channels.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/engine_clock.h"
#include "engine/video_state.h"
#include "engine_test_support.h"

namespace {

class AudioTest : public EngineSuite {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    EngineSuite::SetUpTestSuite();
  }

  // Plays the tone recording for `seconds` after it started (0: to its
  // end), with `setUp` run at the start; the 16-bit samples the device was
  // given. `setUpAt` is the sample the device had reached when setUp ran.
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
    if (seconds > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    else
      WaitUntil([vs] { return EnginePositionUs(vs) == -1; }, 20000);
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

  // For each millisecond (48 stereo frames), whether the tone is loud in
  // it: a whole period at 1 kHz, so that silence played in between (the
  // gaps of a machine too loaded to decode in time) does not count.
  static std::vector<bool> LoudMilliseconds(const std::vector<std::int16_t>& samples) {
    std::vector<bool> loud(samples.size() / kMillisecond);
    for (std::size_t b = 0; b < loud.size(); ++b)
      loud[b] = Peak(samples, b * kMillisecond, (b + 1) * kMillisecond) > 4000;
    return loud;
  }

  // The first channel's frequency from its zero crossings in the loud
  // milliseconds from `fromMs` on.
  static double Frequency(const std::vector<std::int16_t>& samples, const std::vector<bool>& loud,
                          std::size_t fromMs) {
    long crossings = 0, milliseconds = 0;
    for (std::size_t b = std::max<std::size_t>(fromMs, 1); b < loud.size(); ++b) {
      if (!loud[b] || !loud[b - 1]) continue;
      ++milliseconds;
      for (std::size_t i = b * kMillisecond; i < (b + 1) * kMillisecond; i += 2)
        if ((samples[i - 2] < 0) != (samples[i] < 0)) ++crossings;
    }
    return milliseconds > 0 ? crossings / 2.0 / (milliseconds / 1000.0) : 0;
  }

  static constexpr std::size_t kMillisecond = 96;  // stereo samples
  static constexpr std::size_t kSamplesPerSecond = 48000 * 2;  // stereo
  QTemporaryDir dir;
  int runs = 0;
};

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

TEST_F(AudioTest, SilentWhilePausedAndBelowHalfOrAboveTwiceSpeed) {
  struct Case {
    const char* name;
    std::function<void(VideoState*)> setUp;
    bool deviceRests;  // the device takes nothing more, not even silence (the close lets it go)
  };
  const Case cases[] = {
      {"paused", [](VideoState* vs) { EnginePause(vs); }, true},
      {"speed 3", [](VideoState* vs) { EngineSetSpeed(vs, 3, true); }, false},
      {"speed 4", [](VideoState* vs) { EngineSetSpeed(vs, 4, true); }, false},
      {"speed 1/3", [](VideoState* vs) { EngineSetSpeed(vs, 3, false); }, false},
      {"speed 1/4", [](VideoState* vs) { EngineSetSpeed(vs, 4, false); }, false},
  };
  for (const Case& c : cases) {
    std::size_t setUpAt = 0;
    const auto samples = Play(128, 1.0, c.setUp, &setUpAt);
    if (c.deviceRests)  // a buffer or two the device was taking, and one at the close
      EXPECT_LT(samples.size(), setUpAt + kSamplesPerSecond / 5) << c.name;
    else
      ASSERT_GT(samples.size(), setUpAt + kSamplesPerSecond / 2) << c.name;  // the device kept running
    EXPECT_GT(Peak(samples, 0, setUpAt), 0) << c.name;  // sound before
    // Silence once the blocks already handed to the device have played.
    EXPECT_EQ(Peak(samples, setUpAt + kSamplesPerSecond / 5, samples.size()), 0) << c.name;
  }
}

TEST_F(AudioTest, HalfAndTwiceSpeedKeepThePitchAndScaleTheSound) {
  // The 3 s tone of 1 kHz, from just after its start to its end at the
  // speed: its pitch stays, it lasts the rest of the recording divided by
  // the speed.
  struct Case {
    const char* name;
    int n;
    bool faster;
    double speed;
  };
  const Case cases[] = {{"speed 2", 2, true, 2.0}, {"speed 1/2", 2, false, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t setUpAt = 0;
    const auto samples = Play(128, 0, [&](VideoState* vs) { EngineSetSpeed(vs, c.n, c.faster); }, &setUpAt);
    const std::vector<bool> loud = LoudMilliseconds(samples);
    const std::size_t setUpMs = std::min(setUpAt / kMillisecond, loud.size());
    const double before = std::count(loud.begin(), loud.begin() + setUpMs, true) / 1000.0;
    const double seconds = std::count(loud.begin(), loud.end(), true) / 1000.0;
    ASSERT_GT(before, 0.0);
    // To follow a picture that a loaded machine delays, the sync may stretch
    // or squeeze the sound by up to its correction limit, its pitch with it;
    // the filter's own precision is checked without a device (AudioTempo).
    // Without the filter the tone would be an octave off, or last 3 s.
    const double stretch = kSampleCorrectionPercent / 100.0;
    const double expected = before + (3.0 - before) / c.speed;
    EXPECT_NEAR(seconds, expected, 0.15 + stretch * (expected - before));
    EXPECT_NEAR(Frequency(samples, loud, setUpMs + 300), 1000.0, 20.0 + 1000.0 * stretch);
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

// Pictures count from this long after a start or a change of speed: the
// sound is lined up at once and corrected once the averaging of the
// difference has filled (20 audio frames, 0.43 s), however late a loaded
// machine wakes the device.
constexpr double kSettle = 1.0;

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
  // The first picture shown at or after `after` of the latest start (open
  // or seek) and that start: a return to normal speed may seek.
  std::pair<double, std::uint64_t> LatestStartAfter(double after) {
    std::lock_guard guard(lock_);
    if (shown_.empty()) return {std::nan(""), 0};
    const std::uint64_t seeks = shown_.back().seeks;
    for (const ShownWithSound& s : shown_)
      if (s.seeks == seeks && s.shownTime >= after) return {s.shownTime, seeks};
    return {std::nan(""), seeks};
  }
  // Closes the recording and reads the sound; false when there is none or
  // it does not agree with what the engine handed the device.
  bool Close() {
    if (!vs_) return false;
    channels_ = vs_->targetParams.channels;
    rate_ = vs_->targetParams.rate;
    hwBufferBytes_ = vs_->audioHwBufferSize;
    syncBand_ = vs_->audioDiffThreshold;
    playing_ = nullptr;
    EngineSetShowObserver(nullptr);
    // The device is closed first (which ends its thread and its file), so
    // that what the engine handed it can be set against the file: the
    // driver also writes a buffer of silence for every turn it was paused
    // before the engine started it, however many a loaded machine takes.
    SDL_CloseAudioDevice(vs_->audioDevice);
    const long long delivered = vs_->audioBytesDelivered.load();
    EngineClose(vs_);
    vs_ = nullptr;
    QFile raw(file_);
    if (!raw.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = raw.readAll();
    leadBytes_ = bytes.size() - delivered;
    if (leadBytes_ < 0 || hwBufferBytes_ <= 0 || leadBytes_ % hwBufferBytes_ != 0) return false;
    samples_.resize(bytes.size() / 2);
    std::memcpy(samples_.data(), bytes.constData(), samples_.size() * 2);
    return true;
  }
  std::vector<ShownWithSound> Shown() {
    std::lock_guard guard(lock_);
    return shown_;
  }
  // How far the sound may be off the picture on average before the engine
  // corrects it (seconds; known once closed), with a margin for the bursts'
  // detection (AAC smears their onsets by a millisecond or two) and for the
  // correction's settling after a start on a device off its rate.
  // Away from normal speed the tempo filter puts each of its windows where
  // the sound matches best, up to about a quarter of its 42.7 ms window
  // before or after its place in the recording (±11 ms seen as heard at
  // half speed): a burst may be heard that much off.
  double AllowedDifference(double speed = 1.0) const {
    return syncBand_ + kMeasurementMargin + (speed != 1.0 ? kTempoPlacement : 0.0);
  }

  // The byte the disk driver wrote at the moment a picture was shown: it
  // writes each buffer as the callback returns and then waits a buffer's
  // time, so the byte is the callback's first one plus the time since then,
  // within that buffer.
  double HeardByte(const ShownWithSound& s) const {
    const double sinceCallback = s.shownTime - s.callbackUs / 1e6;
    return leadBytes_ + s.callbackByte +
           std::min(sinceCallback * 2.0 * channels_ * rate_, static_cast<double>(hwBufferBytes_));
  }

  // For each picture picked, the time of the sound heard as it was shown,
  // counted from the burst before it, less the picture's time; only bursts
  // heard from the first picture shown at `from` on count (sound played
  // at one speed). The middle of those differences in seconds as heard, or
  // NaN with fewer than 20 pictures.
  double MedianDifference(const std::function<bool(const ShownWithSound&)>& picked, double from,
                          double speed = 1.0) {
    const std::vector<long long> bursts = BurstStarts(samples_, channels_, rate_);
    const double bytesPerSecond = 2.0 * channels_ * rate_;
    const std::vector<ShownWithSound> shown = Shown();
    double firstByte = -1;
    for (const ShownWithSound& s : shown)
      if (s.shownTime >= from) {
        firstByte = HeardByte(s);
        break;
      }
    std::vector<double> differences;
    for (const ShownWithSound& s : shown) {
      if (!picked(s)) continue;
      const double heard = HeardByte(s);
      auto after = std::upper_bound(bursts.begin(), bursts.end(), static_cast<long long>(heard));
      if (after == bursts.begin() || *(after - 1) < firstByte) continue;
      // Played at the speed, a second of sound holds `speed` seconds of the
      // recording.
      const double fromBurst = (heard - *(after - 1)) / bytesPerSecond * speed;
      // The burst before is at a whole half second of the recording.
      const double burstTime = std::round((s.pts - fromBurst) / 0.5) * 0.5;
      differences.push_back((burstTime + fromBurst - s.pts) / speed);
    }
    if (differences.size() < 20) return std::nan("");
    std::sort(differences.begin(), differences.end());
    return differences[differences.size() / 2];
  }

  // How fast the disk driver took the sound over the pictures picked, as a
  // share of its rate. It sleeps a whole number of milliseconds after each
  // write (21 ms for 21.3 ms of sound), so it runs 1.6 % fast when idle and
  // slower with every late wake-up on a loaded machine (0.93 seen at a load
  // of 3 per core); the engine learns that pace within 10 %. Given with a
  // failure, to tell such a device from a fault of the sync.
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
  long long leadBytes_ = 0;  // silence the driver wrote before the engine's first callback
  double syncBand_ = 0;
  static constexpr double kMeasurementMargin = 0.006;
  static constexpr double kTempoPlacement = 0.012;
};

TEST_F(AudioTest, SoundLinesUpWithThePictureAfterTheOpenASeekAndAPause) {
  // The recording is silent but for a short burst every half second (on
  // every 15th picture); the pictures from a second after the open or the
  // seek on count, and after a pause of half a second, from a quarter of a
  // second after play: the sound goes on from where it stood, at once.
  SoundAndPictures run(dir.filePath("bursts.raw"));
  VideoState* vs = run.state();
  ASSERT_NE(vs, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return run.Played(0, kSettle + 1.1); }, 10000));
  EnginePause(vs);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double played = WallClock();
  EnginePlay(vs);
  constexpr double kAfterPlay = 0.25;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto shown = run.Shown();
        return shown.back().shownTime - run.LatestStartAfter(played).first >= kAfterPlay + 1.1;
      },
      10000));
  EngineSeekFraction(vs, 0.6);
  ASSERT_TRUE(WaitUntil([&] { return run.Played(1, kSettle + 1.1); }, 10000));
  ASSERT_TRUE(run.Close());
  const std::vector<ShownWithSound> shown = run.Shown();
  struct Case {
    const char* name;
    std::uint64_t seeks;
    double after;  // the first picture shown after this counts as the start
    double settle;
  };
  const Case cases[] = {{"after the open", 0, 0, kSettle}, {"after the pause", 0, played, kAfterPlay},
                        {"after the seek", 1, 0, kSettle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each picture's moment on screen jitters on a busy machine; the
    // sound runs on evenly: the middle of the differences counts.
    double first = -1;
    for (const ShownWithSound& s : shown)
      if (s.seeks == c.seeks && s.shownTime >= c.after) {
        first = s.shownTime;
        break;
      }
    const auto picked = [&](const ShownWithSound& s) {
      const double since = s.shownTime - first;
      return s.seeks == c.seeks && since >= c.settle && since <= c.settle + 1.0;
    };
    const double median = run.MedianDifference(picked, first);
    ASSERT_FALSE(std::isnan(median)) << "too few pictures with sound";
    EXPECT_NEAR(median, 0.0, run.AllowedDifference()) << "device pace " << run.DevicePace(picked);
  }
}

TEST_F(AudioTest, SoundLinesUpWithThePictureAtEachSpeedWithSound) {
  // From normal speed to another one, and for some back again after a
  // moment: from half a second after the last change on, the sound is in
  // step with the picture. Half and twice speed play their sound through the
  // tempo filter; back from three times, the sound is sought again.
  struct Speed {
    int n;
    bool faster;
    double factor() const { return faster ? n : 1.0 / n; }
  };
  struct Case {
    const char* name;
    std::vector<Speed> speeds;
  };
  const Case cases[] = {
      {"at 2x", {{2, true}}},
      {"at 1/2x", {{2, false}}},
      {"back from 2x", {{2, true}, {1, true}}},
      {"back from 1/2x", {{2, false}, {1, true}}},
      {"back from 3x", {{3, true}, {1, true}}},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundAndPictures run(dir.filePath(QString("speed%1.raw").arg(runs++)));
    VideoState* vs = run.state();
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return run.Played(0, 0.6); }, 10000));
    double changed = 0;
    for (const Speed& speed : c.speeds) {
      if (changed > 0) std::this_thread::sleep_for(std::chrono::milliseconds(400));
      changed = WallClock();
      EngineSetSpeed(vs, speed.n, speed.faster);
    }
    const double speed = c.speeds.back().factor();
    // A second of pictures, two at half speed (30 pictures either way).
    const double seconds = speed < 1 ? 2.0 : 1.0;
    // Timed from the first picture after the change (of the start a return
    // to normal speed may seek to), however long a loaded machine takes to
    // reach it.
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto shown = run.Shown();
          return !shown.empty() &&
                 shown.back().shownTime - run.LatestStartAfter(changed).first >= kSettle + seconds + 0.1;
        },
        10000));
    ASSERT_TRUE(run.Close());
    const auto [start, seeks] = run.LatestStartAfter(changed);
    const auto picked = [&](const ShownWithSound& s) {
      const double since = s.shownTime - start;
      return s.speed == speed && s.seeks == seeks && since >= kSettle && since <= kSettle + seconds;
    };
    const double median = run.MedianDifference(picked, start, speed);
    ASSERT_FALSE(std::isnan(median)) << "too few pictures with sound";

    EXPECT_NEAR(median, 0.0, run.AllowedDifference(speed)) << "device pace " << run.DevicePace(picked);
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
