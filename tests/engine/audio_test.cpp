// Sound through SDL's disk driver, which writes what the device plays to a
// file: volume, silence while paused and away from normal speed; and the
// device's channel layout for 1 to 8 decoder channels.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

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
