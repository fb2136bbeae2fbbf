// Audio: the output format, the device, decoding on demand inside the
// device's callback, resampling (with drift compensation) and mixing at the
// user's volume. Sound is delivered only at normal speed.
#include <SDL2/SDL.h>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kDeviceSampleFrames = 1024;
// Stereo-downmix positions, never asked of the device.
constexpr std::uint64_t kDownmixPositions = AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT;

// The decoder's layout when it is set and agrees with its channel count,
// else the default layout for that count.
void DecoderLayout(const AVCodecContext* decoder, int channels, AVChannelLayout* layout) {
  if (decoder->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && decoder->ch_layout.nb_channels == channels)
    av_channel_layout_copy(layout, &decoder->ch_layout);
  else
    av_channel_layout_default(layout, channels);
}

bool SameLayout(const AVChannelLayout& a, const AVChannelLayout& b) { return av_channel_layout_compare(&a, &b) == 0; }

}  // namespace

int ChooseAudioFormat(const AVCodecContext* decoder, AudioParams* wanted) {
  AVChannelLayout layout{};
  if (const char* env = std::getenv("SDL_AUDIO_CHANNELS")) {
    const int count = std::atoi(env);
    if (count > 0) av_channel_layout_default(&layout, count);
  }
  if (layout.nb_channels == 0) {
    const int decoderChannels = decoder->ch_layout.nb_channels;
    DecoderLayout(decoder, decoderChannels, &layout);
    std::uint64_t mask = 0;
    if (layout.order == AV_CHANNEL_ORDER_NATIVE) {
      mask = layout.u.mask & ~kDownmixPositions;
      av_channel_layout_uninit(&layout);
      av_channel_layout_from_mask(&layout, mask);
    }
    int count = layout.nb_channels;
    // The device takes 1, 2, 4 or 6 channels.
    while (count == 3 || count == 5 || count > 6) {
      --count;
      av_channel_layout_uninit(&layout);
      av_channel_layout_default(&layout, count);
    }
  }
  av_channel_layout_uninit(&wanted->channelLayout);
  wanted->channelLayout = layout;
  wanted->channels = layout.nb_channels;
  wanted->rate = decoder->sample_rate;
  wanted->format = AV_SAMPLE_FMT_S16;
  if (wanted->rate <= 0 || wanted->channels <= 0) {
    std::fprintf(stderr, "Invalid sample rate or channel count!\n");
    return -1;
  }
  return 0;
}

int OpenAudioDevice(VideoState* vs, const AudioParams& wanted) {
  SDL_AudioSpec want{}, got{};
  want.freq = wanted.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(wanted.channels);
  want.silence = 0;
  want.samples = kDeviceSampleFrames;
  want.callback = FillAudio;
  want.userdata = vs;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) {
    std::fprintf(stderr, "SDL_OpenAudio: %s\n", SDL_GetError());
    return -1;
  }
  vs->audioHwBufferSize = static_cast<int>(got.size);
  if (got.format != AUDIO_S16SYS) {
    std::fprintf(stderr, "SDL advised audio format %d is not supported!\n", got.format);
    SDL_CloseAudioDevice(device);
    return -1;
  }
  AVChannelLayout layout{};
  av_channel_layout_copy(&layout, &wanted.channelLayout);
  if (got.channels != wanted.channels) {
    av_channel_layout_uninit(&layout);
    av_channel_layout_default(&layout, got.channels);
    if (layout.nb_channels != got.channels || got.channels == 0) {
      std::fprintf(stderr, "SDL advised channel count %d is not supported!\n", got.channels);
      av_channel_layout_uninit(&layout);
      SDL_CloseAudioDevice(device);
      return -1;
    }
  }
  for (AudioParams* params : {&vs->sourceParams, &vs->targetParams}) {
    params->format = AV_SAMPLE_FMT_S16;
    params->rate = got.freq;
    av_channel_layout_uninit(&params->channelLayout);
    av_channel_layout_copy(&params->channelLayout, &layout);
    params->channels = got.channels;
  }
  av_channel_layout_uninit(&layout);
  vs->audioDevice = device;
  return 0;
}

void CloseAudioOutput(VideoState* vs) {
  if (vs->audioDevice) SDL_CloseAudioDevice(vs->audioDevice);
  vs->audioDevice = 0;
  swr_free(&vs->resampler);
  av_packet_free(&vs->audioPacket);
  av_frame_free(&vs->audioFrame);
  vs->audioData = nullptr;
  vs->audioDecoderFed = false;
}

// Converts the decoded frame in audioFrame; the block's size in bytes, or a
// negative value when the frame is dropped.
static int ConvertAudioFrame(VideoState* vs) {
  AVCodecContext* decoder = vs->audioCodec;
  AVFrame* frame = vs->audioFrame;
  const int decoderChannels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels
                                                               : decoder->ch_layout.nb_channels;
  const auto decoderFormat = static_cast<AVSampleFormat>(frame->format);
  const int decoderRate = frame->sample_rate > 0 ? frame->sample_rate : decoder->sample_rate;
  const int dataSize = av_samples_get_buffer_size(nullptr, decoderChannels, frame->nb_samples, decoderFormat, 1);
  if (dataSize < 0) return -1;
  AVChannelLayout frameLayout{};
  if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels == decoderChannels)
    av_channel_layout_copy(&frameLayout, &frame->ch_layout);
  else
    DecoderLayout(decoder, decoderChannels, &frameLayout);

  // No stretching while the first block of a start is being found.
  const int wanted = vs->audioAligning ? frame->nb_samples : AdjustAudioSamples(vs, frame->nb_samples);
  int result = -1;
  if (decoderFormat != vs->sourceParams.format || !SameLayout(frameLayout, vs->sourceParams.channelLayout) ||
      decoderRate != vs->sourceParams.rate || (wanted != frame->nb_samples && !vs->resampler)) {
    swr_free(&vs->resampler);
    AudioParams& target = vs->targetParams;
    if (swr_alloc_set_opts2(&vs->resampler, &target.channelLayout, target.format, target.rate, &frameLayout,
                            decoderFormat, decoderRate, 0, nullptr) < 0 ||
        swr_init(vs->resampler) < 0) {
      std::fprintf(stderr,
                   "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d "
                   "channels!\n",
                   decoderRate, av_get_sample_fmt_name(decoderFormat), decoderChannels, target.rate,
                   av_get_sample_fmt_name(target.format), target.channels);
      swr_free(&vs->resampler);
      av_channel_layout_uninit(&frameLayout);
      return -1;
    }
    av_channel_layout_uninit(&vs->sourceParams.channelLayout);
    av_channel_layout_copy(&vs->sourceParams.channelLayout, &frameLayout);
    vs->sourceParams.channels = decoderChannels;
    vs->sourceParams.rate = decoderRate;
    vs->sourceParams.format = decoderFormat;
  }
  av_channel_layout_uninit(&frameLayout);

  if (vs->resampler) {
    const AudioParams& target = vs->targetParams;
    const int targetBytes = av_get_bytes_per_sample(target.format);
    if (wanted != frame->nb_samples) {
      const int delta = static_cast<int>(static_cast<std::int64_t>(wanted - frame->nb_samples) * target.rate /
                                         decoderRate);
      const int distance = static_cast<int>(static_cast<std::int64_t>(wanted) * target.rate / decoderRate);
      if (swr_set_compensation(vs->resampler, delta, distance) < 0) {
        std::fprintf(stderr, "swr_set_compensation() failed\n");
        return -1;
      }
    }
    std::uint8_t* out[] = {vs->audioBuffer2.data()};
    const int room = kAudioBuffer2Bytes / target.channels / targetBytes;
    const int converted = swr_convert(vs->resampler, out, room,
                                      const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
      std::fprintf(stderr, "audio_resample() failed\n");
      return -1;
    }
    if (converted == room) {
      std::fprintf(stderr, "warning: audio buffer is probably too small\n");
      swr_init(vs->resampler);
    }
    vs->audioData = vs->audioBuffer2.data();
    result = converted * target.channels * targetBytes;
  } else {
    vs->audioData = frame->data[0];
    result = dataSize;
  }
  const int bytesPerSecond = decoderChannels * decoderRate * av_get_bytes_per_sample(decoderFormat);
  if (bytesPerSecond > 0) vs->audioClock = vs->audioClock.load() + static_cast<double>(dataSize) / bytesPerSecond;
  return result;
}

namespace {

// A new start (open or seek): the decoder, the resampler with its
// compensation and the drift averaging begin afresh, and the sound waits
// for the start's first picture.
void RestartAudio(VideoState* vs) {
  avcodec_flush_buffers(vs->audioCodec);
  vs->audioFlushComplete = false;
  vs->audioDecoderFed = false;
  swr_free(&vs->resampler);
  vs->sourceParams.format = AV_SAMPLE_FMT_NONE;  // made again at the next frame
  vs->audioDiffAvgCount = 0;
  vs->audioDiffCum = 0;
  vs->audioGeneration = vs->seekGeneration.load();
  vs->audioAligning = true;
  vs->audioSkipBytes = vs->audioLeadSilenceBytes = 0;
}

// Whether the sound of the new start may begin: its first picture is on
// screen (or no picture will come).
bool AudioMayStart(VideoState* vs) {
  if (!vs->decodersOpen.load()) return false;  // the video decoder opens after the sound
  return !vs->HasVideo() || vs->shownGeneration.load() >= vs->audioGeneration || vs->videoDrained.load();
}

// Lines the first block after a start up with the picture: false when the
// whole block is before the sound that is due and is dropped.
bool AlignFirstBlock(VideoState* vs, int size) {
  const AudioParams& target = vs->targetParams;
  const int frameBytes = target.channels * av_get_bytes_per_sample(target.format);
  const double bytesPerSecond = static_cast<double>(frameBytes) * target.rate;
  if (frameBytes <= 0 || target.rate <= 0) return true;
  const int rate = vs->audioFrame->sample_rate > 0 ? vs->audioFrame->sample_rate : vs->audioCodec->sample_rate;
  const double end = vs->audioClock.load();
  const double start = rate > 0 ? end - static_cast<double>(vs->audioFrame->nb_samples) / rate : end;
  // The clocks take a sample at byte p of the device buffer being filled as
  // heard one device buffer and p bytes after the callback began.
  const double sinceCallback = WallClock() - vs->audioCallbackTime.load() / 1e6;
  const double due = MasterClockNow(vs) - sinceCallback +
                     static_cast<double>(vs->audioHwBufferSize + vs->audioCallbackFilled) / bytesPerSecond;
  if (end <= due) return false;
  const auto bytesFor = [&](double seconds) {
    return static_cast<int>(std::min(seconds, kAvNoSyncThreshold) * bytesPerSecond) / frameBytes * frameBytes;
  };
  if (start < due)
    vs->audioSkipBytes = std::min(bytesFor(due - start), size);
  else
    vs->audioLeadSilenceBytes = bytesFor(start - due);
  vs->audioAligning = false;
  vs->audioDiffAvgCount = 0;
  vs->audioDiffCum = 0;
  return true;
}

}  // namespace

int DecodeAudioBlock(VideoState* vs) {
  AVCodecContext* decoder = vs->audioCodec;
  for (;;) {
    if (vs->paused.load() || vs->audioQueue.abortRequest.load()) return -1;
    if (vs->audioAligning && !AudioMayStart(vs)) return -1;
    // Frames of the packets sent so far.
    if (vs->audioDecoderFed && !vs->audioFlushComplete) {
      if (!vs->audioFrame && !(vs->audioFrame = av_frame_alloc())) return AVERROR(ENOMEM);
      const int received = avcodec_receive_frame(decoder, vs->audioFrame);
      if (received == 0) {
        const int size = ConvertAudioFrame(vs);
        if (size < 0) continue;  // frame dropped: try the next one
        if (vs->audioAligning && !AlignFirstBlock(vs, size)) continue;
        return size;
      }
      if (received == AVERROR_EOF) vs->audioFlushComplete = true;
      vs->audioDecoderFed = false;
    }
    const int got = vs->audioQueue.Get(vs->audioPacket);
    if (got < 0) return -1;
    // Nothing queued yet: silence for now, the next block asks again. The
    // callback never waits here, because it runs under the device's lock,
    // which the read thread takes to pause and resume the device.
    if (got == 0) return -1;
    if (IsFlushPacket(vs->audioPacket)) {
      RestartAudio(vs);
      *vs->audioPacket = AVPacket{};
      continue;
    }
    if (vs->audioPacket->pts != AV_NOPTS_VALUE)
      vs->audioClock = av_q2d(vs->audioStream->time_base) * vs->audioPacket->pts;
    const bool endOfStream = !vs->audioPacket->data && vs->audioPacket->size == 0;
    if (!vs->audioFlushComplete) {
      int sent = avcodec_send_packet(decoder, endOfStream ? nullptr : vs->audioPacket);
      if (sent == AVERROR(EAGAIN)) {
        // Frames are waiting: they come out first, this packet is dropped.
        sent = 0;
      }
      vs->audioDecoderFed = sent >= 0 || sent == AVERROR_EOF;
    }
    av_packet_unref(vs->audioPacket);
  }
}

void FillAudio(void* opaque, std::uint8_t* stream, int length) {
  auto* vs = static_cast<VideoState*>(opaque);
  // The device buffer arrives uninitialised: silence first, then mix into it.
  std::memset(stream, 0, static_cast<std::size_t>(std::max(length, 0)));
  const AudioParams& target = vs->targetParams;
  const int frameBytes = target.channels * av_get_bytes_per_sample(target.format);
  if (length < 1 || frameBytes <= 0) return;
  // The callback's time and, for measurements, which byte of everything
  // handed to the device it starts at (the sequence is odd meanwhile).
  vs->audioCallbackSequence.fetch_add(1);
  vs->audioCallbackTime = CurrentEngineClock().NowUs();
  vs->audioCallbackStartByte = vs->audioBytesDelivered.fetch_add(length);
  vs->audioCallbackSequence.fetch_add(1);
  if (vs->speed.load() != 1.0) return;
  const int total = length;  // the device buffer's size; length counts down
  while (length > 0) {
    if (vs->audioLeadSilenceBytes > 0) {
      // The first sound of a start is due later than now.
      const int n = std::min(vs->audioLeadSilenceBytes, length);
      vs->audioLeadSilenceBytes -= n;
      stream += n;
      length -= n;
      continue;
    }
    if (vs->audioDataIndex >= vs->audioDataSize) {
      vs->audioCallbackFilled = total - length;
      const int size = DecodeAudioBlock(vs);
      if (size < 0) {
        vs->audioData = vs->silenceBuffer;
        vs->audioDataSize = kSilenceBytes / frameBytes * frameBytes;
        vs->audioDataIndex = 0;
      } else {
        vs->audioDataSize = size;
        vs->audioDataIndex = std::min(vs->audioSkipBytes, size);
        vs->audioSkipBytes = 0;
      }
      continue;
    }
    const int n = std::min(vs->audioDataSize - vs->audioDataIndex, length);
    if (n <= 0) continue;
    if (vs->audioData != vs->silenceBuffer) vs->audioBytesMixed += n;
    SDL_MixAudioFormat(stream, vs->audioData + vs->audioDataIndex, AUDIO_S16SYS, static_cast<Uint32>(n),
                       std::clamp(volume.load(), 0, SDL_MIX_MAXVOLUME));
    stream += n;
    vs->audioDataIndex += n;
    length -= n;
  }
  const int bytesPerSecond = av_get_bytes_per_sample(target.format) * target.rate * target.channels;
  vs->audioWriteBufferSize = vs->audioDataSize - vs->audioDataIndex;
  const double currentPts =
      vs->audioClock.load() -
      static_cast<double>(2 * vs->audioHwBufferSize + vs->audioWriteBufferSize + vs->audioLeadSilenceBytes) /
          bytesPerSecond;
  vs->audioCurrentPts = currentPts;
  vs->audioCurrentPtsDrift = currentPts - vs->audioCallbackTime.load() / 1000000.0;
}
