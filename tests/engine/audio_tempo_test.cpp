// The tempo filter alone, without a device or a clock: a tone played at
// half and twice its speed keeps its pitch and lasts its length divided by
// the speed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio_tempo.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

constexpr int kRate = 48000;
constexpr int kFrameSamples = 1024;
constexpr double kToneHz = 1000.0;
constexpr double kToneSeconds = 3.0;

// The first channel of everything the filter gave out for the tone.
std::vector<std::int16_t> PlayTone(double tempo) {
  AudioTempo filter;
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = kRate;
  av_channel_layout_default(&frame->ch_layout, 2);
  frame->nb_samples = kFrameSamples;
  EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
  EXPECT_TRUE(filter.Configure(frame, tempo));
  std::vector<std::int16_t> out;
  AVFrame* got = av_frame_alloc();
  auto drain = [&] {
    while (filter.Pull(got) == 0) {
      EXPECT_EQ(got->format, AV_SAMPLE_FMT_S16);
      const auto* samples = reinterpret_cast<const std::int16_t*>(got->data[0]);
      for (int i = 0; i < got->nb_samples; ++i) out.push_back(samples[2 * i]);
      av_frame_unref(got);
    }
  };
  const long total = std::lround(kToneSeconds * kRate);
  for (long at = 0; at < total; at += kFrameSamples) {
    EXPECT_EQ(av_frame_make_writable(frame), 0);
    auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
    for (int i = 0; i < kFrameSamples; ++i) {
      const auto value = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * kToneHz * double(at + i) / kRate));
      samples[2 * i] = samples[2 * i + 1] = value;
    }
    frame->pts = at;
    EXPECT_TRUE(filter.Push(frame));
    drain();
  }
  EXPECT_TRUE(filter.Push(nullptr));
  drain();
  av_frame_free(&got);
  av_frame_free(&frame);
  return out;
}

double Frequency(const std::vector<std::int16_t>& samples) {
  long crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  return crossings / 2.0 / (double(samples.size()) / kRate);
}

TEST(AudioTempo, AToneAtHalfAndTwiceItsSpeedKeepsItsPitch) {
  for (const double tempo : {0.5, 2.0}) {
    SCOPED_TRACE(tempo);
    const std::vector<std::int16_t> out = PlayTone(tempo);
    // Within one of the filter's windows (2048 samples at 48 kHz).
    EXPECT_NEAR(double(out.size()) / kRate, kToneSeconds / tempo, 2048.0 / kRate);
    EXPECT_NEAR(Frequency(out), kToneHz, 5.0);
  }
}

}  // namespace
