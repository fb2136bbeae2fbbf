#pragma once
// Sound played faster or slower with its pitch kept, through FFmpeg's tempo
// filter. Used by the audio callback only.
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

class AudioTempo {
 public:
  AudioTempo() = default;
  AudioTempo(const AudioTempo&) = delete;
  AudioTempo& operator=(const AudioTempo&) = delete;
  ~AudioTempo();

  // Whether the filter is made for frames like this one at this tempo.
  bool Fits(const AVFrame* frame, double tempo) const;
  // Makes the filter afresh for frames like this one; false when FFmpeg
  // cannot make it.
  bool Configure(const AVFrame* frame, double tempo);
  // Gives the filter a decoded frame, or the end of the sound (nullptr).
  bool Push(AVFrame* frame);
  // The next frame the filter has ready: 0, or AVERROR(EAGAIN) when it
  // needs more sound first, AVERROR_EOF after the end.
  int Pull(AVFrame* out);
  double tempo() const { return tempo_; }
  // Seconds of the recording the filter's output starts after its input:
  // the filter works in windows of rate/24 samples rounded up to a power of
  // two, and its first output is from the middle of the first window.
  double StartOffset() const;

 private:
  void Free();
  struct AVFilterGraph* graph_ = nullptr;
  struct AVFilterContext* source_ = nullptr;
  struct AVFilterContext* sink_ = nullptr;
  int format_ = -1;
  int rate_ = 0;
  AVChannelLayout layout_{};
  double tempo_ = 1.0;
};
