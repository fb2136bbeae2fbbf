// Audio: the output format, the device, decoding on demand inside the
// device's callback, the tempo filter away from normal speed, resampling
// (with drift compensation) and mixing at the user's volume. Sound is
// delivered from half to twice normal speed.
#include <SDL2/SDL.h>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "engine/audio_tempo.h"
#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kDeviceSampleFrames = 1024;
// TempoBlock's results other than a block's size.
constexpr int kBlockDropped = -1;
constexpr int kNeedsSound = -2;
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

void DropTempo(VideoState* vs) {
  delete vs->audioTempo;
  vs->audioTempo = nullptr;
  av_frame_free(&vs->audioTempoFrame);
}

// Seconds from the start of a callback until the first byte it gives is
// heard. The disk and dummy drivers take each buffer as soon as the
// callback returns and then wait a buffer's time; a sound card first plays
// the buffer it was given before.
double DeviceDelay(const SDL_AudioSpec& got) {
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool takenAtOnce = driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
  if (takenAtOnce || got.freq <= 0) return 0;
  return static_cast<double>(got.samples) / got.freq;
}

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
  vs->audioDeviceDelay = DeviceDelay(got);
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

namespace {

// Paused, the callback holds the device's thread (and the device's lock)
// instead of letting it take a buffer of silence about 47 times a second.
// Play, a step and the close wake the engine after they changed what this
// looks at; calls that take the device's lock go through DeviceCall.
bool CallbackMayRest(VideoState* vs) {
  return vs->paused.load() && !vs->abortRequest.load() && !vs->audioQueue.abortRequest.load() &&
         vs->audioDeviceCalls.load() == 0;
}

// True when the callback rested.
bool RestWhilePaused(VideoState* vs) {
  bool rested = false;
  for (std::uint64_t seen = EngineWakeSeen(); CallbackMayRest(vs); seen = EngineWakeSeen()) {
    EngineWaitForWake(seen);
    rested = true;
  }
  return rested;
}

// Runs an SDL call that takes the device's lock, letting a resting callback
// go first; the device takes silence while the call waits for the lock.
template <typename Call>
void DeviceCall(VideoState* vs, Call call) {
  vs->audioDeviceCalls.fetch_add(1);
  WakeEngine();
  call();
  vs->audioDeviceCalls.fetch_sub(1);
}

}  // namespace

void PauseAudioOutput(VideoState* vs, int pause) {
  if (vs->audioDevice && SDL_GetAudioDeviceStatus(vs->audioDevice) != (pause ? SDL_AUDIO_PAUSED : SDL_AUDIO_PLAYING))
    DeviceCall(vs, [&] { SDL_PauseAudioDevice(vs->audioDevice, pause); });
}

void CloseAudioOutput(VideoState* vs) {
  if (vs->audioDevice) DeviceCall(vs, [&] { SDL_CloseAudioDevice(vs->audioDevice); });
  vs->audioDevice = 0;
  swr_free(&vs->resampler);
  DropTempo(vs);
  av_packet_free(&vs->audioPacket);
  av_frame_free(&vs->audioFrame);
  vs->audioData = nullptr;
  vs->audioDecoderFed = false;
}

// Converts a decoded frame (or one the tempo filter made of them); the
// block's size in bytes, or a negative value when the frame is dropped.
static int ConvertAudioFrame(VideoState* vs, AVFrame* frame) {
  AVCodecContext* decoder = vs->audioCodec;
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
  return result;
}

namespace {

// A new start (open or seek): the decoder, the resampler with its
// compensation, the tempo filter and the drift averaging begin afresh, and
// the sound waits for the start's first picture.
void RestartAudio(VideoState* vs) {
  avcodec_flush_buffers(vs->audioCodec);
  vs->audioFlushComplete = false;
  vs->audioDecoderFed = false;
  swr_free(&vs->resampler);
  vs->sourceParams.format = AV_SAMPLE_FMT_NONE;  // made again at the next frame
  DropTempo(vs);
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

// Lines the first block after a start or a change of tempo up with the
// picture: false when the whole block is before the sound that is due and
// is dropped.
bool AlignFirstBlock(VideoState* vs, int size) {
  const AudioParams& target = vs->targetParams;
  const int frameBytes = target.channels * av_get_bytes_per_sample(target.format);
  const double bytesPerSecond = static_cast<double>(frameBytes) * target.rate;
  if (frameBytes <= 0 || target.rate <= 0) return true;
  const double tempo = vs->audioBlockTempo;
  // The clocks take a sample at byte p of the device buffer being filled as
  // heard the device's delay and p bytes after the callback began; the
  // recording moves on at the tempo meanwhile.
  const double sinceCallback = WallClock() - vs->audioCallbackTime.load() / 1e6;
  const double due =
      MasterClockNow(vs) +
      (vs->audioDeviceDelay + static_cast<double>(vs->audioCallbackFilled) / bytesPerSecond - sinceCallback) * tempo;
  const double start = vs->audioBlockStart, end = vs->audioBlockEnd;
  if (end <= due) return false;
  const auto bytesFor = [&](double seconds) {
    return static_cast<int>(std::min(seconds / tempo, kAvNoSyncThreshold) * bytesPerSecond) / frameBytes *
           frameBytes;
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

// The block of the frame converted, from `start` to `end` of the recording
// played at `tempo`: its size, or a negative value when it is not played.
int TakeBlock(VideoState* vs, AVFrame* frame, double start, double end, double tempo) {
  vs->audioBlockTempo = tempo;  // read by the correction inside the conversion
  const int size = ConvertAudioFrame(vs, frame);
  if (size < 0) return -1;
  vs->audioBlockStart = start;
  vs->audioBlockEnd = end;
  if (vs->audioAligning && !AlignFirstBlock(vs, size)) return -1;
  return size;
}

// The next block the tempo filter has ready: its size, kBlockDropped, or
// kNeedsSound when the filter waits for more decoded sound.
int TempoBlock(VideoState* vs) {
  if (!vs->audioTempoFrame && !(vs->audioTempoFrame = av_frame_alloc())) return kNeedsSound;
  AVFrame* frame = vs->audioTempoFrame;
  av_frame_unref(frame);  // the block before it has been played
  if (vs->audioTempo->Pull(frame) < 0 || frame->sample_rate <= 0) return kNeedsSound;
  const double tempo = vs->audioTempo->tempo();
  const double start = vs->audioTempoNext;
  vs->audioTempoNext = start + frame->nb_samples * tempo / frame->sample_rate;
  const int size = TakeBlock(vs, frame, start, vs->audioTempoNext, tempo);
  return size < 0 ? kBlockDropped : size;
}

// Hands a decoded frame to the tempo filter, made afresh for it when the
// frame's format or the tempo changed (the sound is then lined up with the
// picture again). False when the filter cannot take it.
bool FeedTempo(VideoState* vs, AVFrame* frame, double start, double tempo) {
  if (!vs->audioTempo || !vs->audioTempo->Fits(frame, tempo)) {
    if (!vs->audioTempo) vs->audioTempo = new AudioTempo;
    if (!vs->audioTempo->Configure(frame, tempo)) {
      DropTempo(vs);
      return false;
    }
    vs->audioTempoNext = start + vs->audioTempo->StartOffset();
    vs->audioTempoSamples = 0;
    vs->audioAligning = true;
  }
  frame->pts = vs->audioTempoSamples;
  vs->audioTempoSamples += frame->nb_samples;
  return vs->audioTempo->Push(frame);
}

// Gives the frame a layout and rate when the decoder left them out.
void CompleteFrame(const AVCodecContext* decoder, AVFrame* frame) {
  if (frame->sample_rate <= 0) frame->sample_rate = decoder->sample_rate;
  const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : decoder->ch_layout.nb_channels;
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels != channels) {
    av_channel_layout_uninit(&frame->ch_layout);
    DecoderLayout(decoder, channels, &frame->ch_layout);
  }
}

// The audio clock at the callback's start, from the bytes between the first
// the callback gives and the end of the block in audioData: the device's
// delay and those bytes before it, at the block's tempo.
void SetHeardClock(VideoState* vs, int bytesToBlockEnd) {
  const AudioParams& target = vs->targetParams;
  const double bytesPerSecond = static_cast<double>(av_get_bytes_per_sample(target.format)) * target.rate *
                                target.channels;
  if (bytesPerSecond <= 0) return;
  const double heard =
      vs->audioBlockEnd - (vs->audioDeviceDelay + bytesToBlockEnd / bytesPerSecond) * vs->audioBlockTempo;
  vs->audioCurrentPts = heard;
  vs->audioCurrentPtsDrift = heard - vs->audioCallbackTime.load() / 1000000.0;
}

}  // namespace

int DecodeAudioBlock(VideoState* vs) {
  AVCodecContext* decoder = vs->audioCodec;
  for (;;) {
    if (vs->paused.load() || vs->audioQueue.abortRequest.load()) return -1;
    if (vs->audioAligning && !AudioMayStart(vs)) return -1;
    const double speed = vs->speed.load();
    // What the tempo filter has made comes first; at another tempo what it
    // still holds is dropped and the sound lined up with the picture again.
    if (vs->audioTempo && vs->audioTempo->tempo() != speed) {
      DropTempo(vs);
      vs->audioAligning = true;
    }
    if (vs->audioTempo) {
      const int size = TempoBlock(vs);
      if (size >= 0) return size;
      if (size == kBlockDropped) continue;
    }
    // Frames of the packets sent so far.
    if (vs->audioDecoderFed && !vs->audioFlushComplete) {
      if (!vs->audioFrame && !(vs->audioFrame = av_frame_alloc())) return AVERROR(ENOMEM);
      AVFrame* frame = vs->audioFrame;
      const int received = avcodec_receive_frame(decoder, frame);
      if (received == 0) {
        CompleteFrame(decoder, frame);
        const double start = vs->audioClock.load();
        const double end = start + static_cast<double>(frame->nb_samples) / frame->sample_rate;
        vs->audioClock = end;
        if (speed != 1.0) {
          // Away from normal speed through the tempo filter; a frame it
          // cannot take is dropped.
          if (!FeedTempo(vs, frame, start, speed)) vs->audioAligning = true;
          continue;
        }
        const int size = TakeBlock(vs, frame, start, end, 1.0);
        if (size < 0) continue;  // frame dropped: try the next one
        return size;
      }
      if (received == AVERROR_EOF) {
        vs->audioFlushComplete = true;
        if (vs->audioTempo) vs->audioTempo->Push(nullptr);  // the filter gives out what it holds
      }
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
  if (RestWhilePaused(vs)) {
    // The picture stood still from the pause on, while the sound went on to
    // the end of the last buffer handed over: the rest of its block is
    // dropped and the next one lined up with the picture, as at a start.
    vs->audioDataIndex = vs->audioDataSize;
    vs->audioSkipBytes = vs->audioLeadSilenceBytes = 0;
    vs->audioAligning = true;
  }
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
  if (!SpeedHasSound(vs->speed.load())) {
    // The read thread drops the sound meanwhile: what is still queued is
    // old when sound plays again, and the sound is lined up anew.
    vs->audioAligning = true;
    return;
  }
  // The clock as of this callback before any decoding, which corrects the
  // sound by it: a callback that came late finds the sound late by as much.
  SetHeardClock(vs, vs->audioDataSize - vs->audioDataIndex + vs->audioLeadSilenceBytes);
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
  vs->audioWriteBufferSize = vs->audioDataSize - vs->audioDataIndex;
  SetHeardClock(vs, total + vs->audioWriteBufferSize + vs->audioLeadSilenceBytes);
}
