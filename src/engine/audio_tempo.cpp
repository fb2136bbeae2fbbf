// The tempo filter: abuffer -> atempo -> abuffersink, made for one sample
// format, rate and layout at one tempo; made again when any of them change.
#include "engine/audio_tempo.h"

#include <cstdio>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/samplefmt.h>
}

namespace {

constexpr int kLayoutTextBytes = 128;

}  // namespace

AudioTempo::~AudioTempo() { Free(); }

void AudioTempo::Free() {
  avfilter_graph_free(&graph_);
  source_ = sink_ = nullptr;
  av_channel_layout_uninit(&layout_);
  format_ = -1;
  rate_ = 0;
}

bool AudioTempo::Fits(const AVFrame* frame, double tempo) const {
  return graph_ && tempo == tempo_ && frame->format == format_ && frame->sample_rate == rate_ &&
         av_channel_layout_compare(&frame->ch_layout, &layout_) == 0;
}

bool AudioTempo::Configure(const AVFrame* frame, double tempo) {
  Free();
  if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) return false;
  const char* formatName = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
  char layoutText[kLayoutTextBytes];
  if (!formatName || av_channel_layout_describe(&frame->ch_layout, layoutText, sizeof layoutText) < 0) return false;
  graph_ = avfilter_graph_alloc();
  if (!graph_) return false;
  graph_->nb_threads = 1;  // runs inside the audio callback: no threads of its own
  const std::string sourceArgs = "time_base=1/" + std::to_string(frame->sample_rate) +
                                 ":sample_rate=" + std::to_string(frame->sample_rate) + ":sample_fmt=" + formatName +
                                 ":channel_layout=" + layoutText;
  char tempoArgs[32];
  std::snprintf(tempoArgs, sizeof tempoArgs, "tempo=%.6f", tempo);
  AVFilterContext* atempo = nullptr;
  const bool made =
      avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", sourceArgs.c_str(), nullptr,
                                   graph_) >= 0 &&
      avfilter_graph_create_filter(&atempo, avfilter_get_by_name("atempo"), "tempo", tempoArgs, nullptr, graph_) >=
          0 &&
      avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_) >=
          0 &&
      avfilter_link(source_, 0, atempo, 0) >= 0 && avfilter_link(atempo, 0, sink_, 0) >= 0 &&
      avfilter_graph_config(graph_, nullptr) >= 0;
  if (!made) {
    Free();
    return false;
  }
  format_ = frame->format;
  rate_ = frame->sample_rate;
  av_channel_layout_copy(&layout_, &frame->ch_layout);
  tempo_ = tempo;
  return true;
}

double AudioTempo::StartOffset() const {
  if (rate_ <= 0) return 0;
  int window = 1;
  while (window < rate_ / 24) window *= 2;
  return window / 2.0 / rate_;
}

bool AudioTempo::Push(AVFrame* frame) {
  if (!source_) return false;
  return av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

int AudioTempo::Pull(AVFrame* out) {
  if (!sink_) return AVERROR_EOF;
  return av_buffersink_get_frame(sink_, out);
}
