// Opening a recording, the read thread with seeking, fullness and the end of
// the file, the stream decoders' opening and closing, and the release of the
// state.
#include <QFile>
#include <SDL2/SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/video_state.h"
#include "platform/message_ids.h"
#include "platform/native_path.h"
#include "platform/regular_file.h"
#include "platform/window_message.h"

using namespace engine_wide;

namespace {

// The read loop's results.
constexpr int kResultFailed = -1;
constexpr int kResultInputError = 0;
constexpr int kResultEndOfFile = 1;

constexpr int kPlaybackErrorChannel = 1;  // wParam of WM_PLAYBACK_ERROR
constexpr int kReleaseWaitSteps = 1000;
constexpr int kFailedReadSleepMs = 100;
// Between checks for the end once the file is read; the usual end is seen
// on the event thread at the last picture, this covers the sound's end.
constexpr int kEndPollMs = 2;
constexpr int kAudioRetryMs = 20;
constexpr int kAudioRetries = 100;
// Between looks at full queues while playing.
constexpr int kFullSleepMs = 10;

int DecodeInterrupt(void* opaque) { return static_cast<VideoState*>(opaque)->abortRequest.load(); }

bool QueuesFull(VideoState* vs) {
  const int audioBytes = vs->audioQueue.ByteSize();
  const int videoBytes = vs->videoQueue.ByteSize();
  if (audioBytes + videoBytes > kQueueByteLimit) return true;
  const bool audioEnough = !vs->HasAudio() || audioBytes > kAudioQueueMinBytes;
  const bool videoEnough = !vs->HasVideo() || vs->videoQueue.PacketCount() > kVideoQueueMinPackets;
  return audioEnough && videoEnough;
}

void PutEndOfStreamPacket(PacketQueue& queue, int streamIndex) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  packet->data = nullptr;
  packet->size = 0;
  packet->stream_index = streamIndex;
  queue.Put(packet);
  av_packet_free(&packet);
}

// Paused with the decoders at rest: nothing here changes until play, a
// step, a seek, the end or the close, each of which wakes the engine.
bool AtRest(VideoState* vs) {
  return vs->paused.load() && vs->seekSettle.load() == 0 && !vs->seekRequest.load() && !vs->abortRequest.load() &&
         !vs->ended.load();
}

// Waits ms, or without limit while at rest, or until woken (by a seek, say).
void RestOrWait(VideoState* vs, int ms) {
  const std::uint64_t seen = EngineWakeSeen();
  EngineWaitForWake(seen, AtRest(vs) ? -1 : ms);
}

// A device left for later (see OpenStreamDecoder) is opened once the state
// took over, as soon as the one before it let the device go; without one
// after a while the recording plays on without sound.
void OpenDeferredAudio(VideoState* vs) {
  if (!vs->audioDeferred || vs->waiting.load() || TickCount() < vs->audioRetryTick) return;
  if (OpenAudioDevice(vs, vs->deferredAudio) < 0) {
    vs->audioRetryTick = TickCount() + kAudioRetryMs;
    if (++vs->audioRetries < kAudioRetries) return;
    vs->audioDeferred = false;
    CloseStreamDecoder(vs, vs->audioStreamIndex);
    return;
  }
  vs->audioDeferred = false;
  SetupAudioDriftAveraging(vs, vs->targetParams.rate);
  PauseAudioOutput(vs, 0);
}

// Carries out the pending seek.
void DoSeek(VideoState* vs, AVFormatContext* ic, int* eof) {
  const std::int64_t target = vs->seekTarget.load();
  const std::int64_t relative = vs->seekRelative.load();
  const std::int64_t minimum = relative > 0 ? target - relative + 2 : INT64_MIN;
  const std::int64_t maximum = relative < 0 ? target - relative - 2 : INT64_MAX;
  if (avformat_seek_file(ic, -1, minimum, target, maximum, vs->seekFlags.load()) < 0) {
    std::fprintf(stderr, "%s: error while seeking\n", vs->path.c_str());
    // Playing goes on from where it was: show the next pictures at once
    // instead of looking for a target that will not come.
    vs->seekSettle = kSeekSettleStart - 1;
  } else {
    // The new start's number and target are in place before the marks that
    // reach the decoders, which read them when they meet the marks.
    vs->settleTargetUs = target;
    vs->seekGeneration.fetch_add(1);
    vs->seekSettle = kSeekSettleStart;
    {
      // A decoder waiting to queue a picture of the old place stops waiting.
      std::lock_guard guard(vs->pictureLock);
      vs->pictureSignal.notify_all();
    }
    if (vs->HasAudio()) {
      vs->audioQueue.Flush();
      vs->audioQueue.Put(&FlushPacket);
    }
    if (vs->HasVideo()) {
      vs->videoQueue.Flush();
      vs->videoQueue.Put(&FlushPacket);
    }
    vs->readAtEnd = 0;
  }
  vs->seekRequest = 0;
  *eof = 0;
  if (vs->HasAudio()) PauseAudioOutput(vs, 0);
  av_read_play(ic);
  // A paused decoder looks for the new place.
  WakeEngine();
}

// The end-of-file pass; true when the recording has ended (here, or on the
// event thread when it showed the last picture).
bool EndOfFilePass(VideoState* vs, bool* endSent) {
  if (!*endSent) {
    // Once per arrival at the end: the decoders give out what they hold.
    if (vs->HasVideo()) PutEndOfStreamPacket(vs->videoQueue, vs->videoStreamIndex);
    if (vs->HasAudio() && vs->audioCodec && (vs->audioCodec->codec->capabilities & AV_CODEC_CAP_DELAY))
      PutEndOfStreamPacket(vs->audioQueue, vs->audioStreamIndex);
    *endSent = true;
    vs->readAtEnd = 1;
  }
  if (vs->ended.load()) return true;
  if (RecordingComplete(vs)) {
    DeclareEnd(vs, WallClock());
    return true;
  }
  RestOrWait(vs, kEndPollMs);
  return false;
}

// The main loop; returns one of the results above.
int ReadPackets(VideoState* vs, AVFormatContext* ic) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return kResultFailed;
  int eof = 0;
  bool endSent = false;
  int result = kResultFailed;
  while (!vs->abortRequest.load()) {
    OpenDeferredAudio(vs);
    if (vs->ended.load()) {
      result = kResultEndOfFile;
      break;
    }
    if (vs->seekRequest.load()) {
      endSent = false;
      DoSeek(vs, ic, &eof);
    } else if (vs->paused.load() != vs->lastPaused) {
      vs->lastPaused = vs->paused.load();
      if (vs->lastPaused)
        vs->readPauseResult = av_read_pause(ic);
      else
        av_read_play(ic);
    }

    if (QueuesFull(vs) && !(ic->pb && avio_feof(ic->pb))) {
      RestOrWait(vs, kFullSleepMs);
      continue;
    }

    if (eof) {
      if (EndOfFilePass(vs, &endSent)) {
        result = kResultEndOfFile;
        break;
      }
      eof = 0;
      continue;
    }

    int ret = vs->testReadError.load() ? AVERROR(EIO) : av_read_frame(ic, packet);
    if (ret < 0) {
      // Closing interrupts a read in progress: that is no input error.
      if (vs->abortRequest.load()) break;
      if (ret == AVERROR_EOF || (ic->pb && avio_feof(ic->pb))) eof = 1;
      const int inputError = vs->testReadError.load() ? AVERROR(EIO) : (ic->pb ? ic->pb->error : 0);
      if (inputError) {
        std::fprintf(stderr, "[%d] READ Error, ic->pb->error = %d\n", 0, inputError);
        const WindowHandle target = notifyWindow.load();
        if (target) PostMessage(target, WM_PLAYBACK_ERROR, kPlaybackErrorChannel, 0);
        for (std::uint64_t seen = EngineWakeSeen(); !vs->abortRequest.load(); seen = EngineWakeSeen())
          EngineWaitForWake(seen);
        result = kResultInputError;
        break;
      }
      if (!eof) EngineSleepMs(kFailedReadSleepMs);
      continue;
    }
    if (endSent) {
      // More data after the end (a file still growing): not at the end yet.
      endSent = false;
      vs->readAtEnd = 0;
    }
    if (packet->stream_index == vs->audioStreamIndex.load()) {
      if (SpeedHasSound(vs->speed.load())) vs->audioQueue.Put(packet);
    } else if (packet->stream_index == vs->videoStreamIndex.load()) {
      vs->videoQueue.Put(packet);
    }
    av_packet_unref(packet);
    // A short pause between packets, except while the video decoder is
    // short of them (after a seek it looks for the target as fast as the
    // packets come).
    if (vs->seekSettle.load() != kSeekSettleStart && vs->videoQueue.PacketCount() > kVideoQueueMinPackets)
      EngineSleepMs(1);
  }
  av_packet_free(&packet);
  if (result == kResultEndOfFile && vs->HasAudio()) {
    PauseAudioOutput(vs, 1);
    // The volume is the follower's when another recording plays on.
    if (!vs->follower.load() && !vs->handedOver.load()) {
      if (volume.load() != 0) savedVolume = volume.load();
      volume = 0;
    }
  }
  return result;
}

}  // namespace

VideoState::VideoState() = default;

VideoState::~VideoState() {
  if (scaler) sws_freeContext(scaler);
  av_frame_free(&scaleTarget);
  av_channel_layout_uninit(&sourceParams.channelLayout);
  av_channel_layout_uninit(&targetParams.channelLayout);
  av_channel_layout_uninit(&deferredAudio.channelLayout);
}

VideoState* OpenVideoState(const QString& folder, const std::string& fileName, VideoState* follows) {
  auto* vs = new VideoState;
  vs->serial = nextSerial.fetch_add(1);
  vs->fileName = fileName.substr(0, 1023);
  vs->folder = folder.left(2047);
  // Opened by its full path: the process's current folder stays as it is.
  vs->path = NativePath(vs->folder).toStdString() + vs->fileName;
  vs->speed = 1.0;
  vs->syncMode = kSyncVideoMaster;

  // FFmpeg opens the file through a descriptor of ours that was checked to
  // be a regular file: a named pipe or a device put under the name can
  // neither stall the open nor be swapped in after the check.
  const RegularFile file = RegularFile::Open(vs->path.c_str());
  if (!file.IsOpen()) {
    delete vs;
    return nullptr;
  }
  const std::string checkedPath = "/proc/self/fd/" + std::to_string(file.Fd());
  AVFormatContext* ic = avformat_alloc_context();
  if (!ic) {
    delete vs;
    return nullptr;
  }
  ic->interrupt_callback.callback = DecodeInterrupt;
  ic->interrupt_callback.opaque = vs;
  if (avformat_open_input(&ic, checkedPath.c_str(), nullptr, nullptr) < 0) {
    delete vs;  // avformat_open_input freed the context
    return nullptr;
  }
  vs->formatContext = ic;
  vs->durationUs = ic->duration == AV_NOPTS_VALUE ? 0 : ic->duration;
  vs->containerOpen = 1;
  vs->waiting = follows ? 1 : 0;
  // Live (or known as the live one's follower) before its threads start, so
  // that their first events are handled.
  {
    std::lock_guard guard(liveStateLock);
    if (follows) {
      follows->follower = vs;
    } else {
      liveState = vs;
      liveSerial = vs->serial;
    }
  }
  try {
    vs->readThread = std::thread(ReadLoop, vs);
  } catch (...) {
    {
      std::lock_guard guard(liveStateLock);
      if (follows) {
        follows->follower = nullptr;
      } else {
        liveState = nullptr;
        liveSerial = 0;
      }
    }
    avformat_close_input(&vs->formatContext);
    delete vs;
    return nullptr;
  }
  return vs;
}

void ReadLoop(VideoState* vs) {
  AVFormatContext* ic = vs->formatContext;
  int result = kResultFailed;
  bool prepared = false;
  if (avformat_find_stream_info(ic, nullptr) < 0) {
    std::fprintf(stderr, "%s: could not find codec parameters\n", vs->fileName.c_str());
  } else {
    // Some containers (AVI) state their duration only once the streams are known.
    vs->durationUs = ic->duration == AV_NOPTS_VALUE ? 0 : ic->duration;
    if (ic->pb) ic->pb->eof_reached = 0;
    for (unsigned i = 0; i < ic->nb_streams; ++i) ic->streams[i]->discard = AVDISCARD_ALL;
    const int video = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (audio >= 0) OpenStreamDecoder(vs, audio);
    if (video >= 0) OpenStreamDecoder(vs, video);
    vs->decodersOpen = 1;
    vs->refreshThread = std::thread(RefreshLoop, vs);
    if (!vs->HasVideo() && !vs->HasAudio()) {
      std::fprintf(stderr, "%s: could not open codecs\n", vs->fileName.c_str());
    } else {
      lastDrawTick = TickCount();
      prepared = true;
    }
  }
  if (prepared) result = ReadPackets(vs, ic);

  // The end is told before the decoders and the sound device are closed,
  // which takes a while; the position queries already give -1.
  if (result == kResultEndOfFile) {
    vs->abortRequest = 1;
    WakeEngine();
    PushEngineEvent(EventFinished, vs);
  }
  if (vs->HasAudio()) CloseStreamDecoder(vs, vs->audioStreamIndex);
  if (vs->HasVideo()) CloseStreamDecoder(vs, vs->videoStreamIndex);
  vs->containerOpen = 0;
  avformat_close_input(&vs->formatContext);
}

int OpenStreamDecoder(VideoState* vs, int streamIndex) {
  AVFormatContext* ic = vs->formatContext;
  if (streamIndex < 0 || streamIndex >= static_cast<int>(ic->nb_streams)) return -1;
  AVStream* stream = ic->streams[streamIndex];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return -1;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return -1;
  auto fail = [&context] {
    avcodec_free_context(&context);
    return -1;
  };
  if (avcodec_parameters_to_context(context, stream->codecpar) < 0) return fail();
  context->pkt_timebase = stream->time_base;
  context->workaround_bugs = 1;
  context->error_concealment = 3;
  // The decoder's own frame threads (as many as the machine has cores) keep
  // fast playing of large pictures at full speed.
  if (context->codec_type == AVMEDIA_TYPE_VIDEO) context->thread_count = 0;

  AudioParams wanted;
  if (context->codec_type == AVMEDIA_TYPE_AUDIO && ChooseAudioFormat(context, &wanted) < 0) return fail();
  if (avcodec_open2(context, codec, nullptr) < 0) {
    av_channel_layout_uninit(&wanted.channelLayout);
    return fail();
  }
  if (context->codec_type == AVMEDIA_TYPE_AUDIO) {
    vs->audioCodec = context;
    vs->audioStream = stream;
    const int opened = OpenAudioDevice(vs, wanted);
    if (opened < 0 && vs->waiting.load()) {
      // Opened ahead while the recording before it holds the only device.
      vs->audioDeferred = true;
      vs->deferredAudio = wanted;
      wanted.channelLayout = AVChannelLayout{};
    }
    av_channel_layout_uninit(&wanted.channelLayout);
    if (opened < 0 && !vs->audioDeferred) {
      vs->audioCodec = nullptr;
      vs->audioStream = nullptr;
      return fail();
    }
  }
  stream->discard = AVDISCARD_DEFAULT;

  switch (context->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      vs->audioBuffer2.assign(kAudioBuffer2Bytes, 0);
      vs->audioDataSize = vs->audioDataIndex = 0;
      SetupAudioDriftAveraging(vs, vs->targetParams.rate);
      vs->audioPacket = av_packet_alloc();
      vs->audioQueue.Init();
      {
        std::lock_guard guard(vs->audioQueue.lock);
        vs->audioQueue.kind = QueueKindAudio;
      }
      vs->audioStreamIndex = streamIndex;
      PauseAudioOutput(vs, 0);
      break;
    case AVMEDIA_TYPE_VIDEO: {
      vs->videoCodec = context;
      vs->videoStream = stream;
      const AVRational rate = av_guess_frame_rate(ic, stream, nullptr);
      if (rate.num > 0 && rate.den > 0)
        vs->frameTick = av_q2d(av_inv_q(rate));
      else if (context->time_base.num > 0 && context->time_base.den > 0)
        vs->frameTick = av_q2d(context->time_base) * context->ticks_per_frame;
      else
        vs->frameTick = 0.04;
      vs->videoQueue.Init();
      {
        std::lock_guard guard(vs->videoQueue.lock);
        vs->videoQueue.kind = QueueKindVideo;
      }
      vs->videoStreamIndex = streamIndex;
      vs->videoThread = std::thread(VideoDecodeLoop, vs);
      break;
    }
    default:
      avcodec_free_context(&context);
      break;
  }
  return 0;
}

void CloseStreamDecoder(VideoState* vs, int streamIndex) {
  AVFormatContext* ic = vs->formatContext;
  if (!ic || streamIndex < 0 || streamIndex >= static_cast<int>(ic->nb_streams)) return;
  AVStream* stream = ic->streams[streamIndex];
  if (streamIndex == vs->audioStreamIndex.load()) {
    vs->audioQueue.Abort();
    CloseAudioOutput(vs);  // waits for a running callback
    vs->audioQueue.Flush();
    stream->discard = AVDISCARD_ALL;
    avcodec_free_context(&vs->audioCodec);
    vs->audioStream = nullptr;
    vs->audioStreamIndex = -1;
  } else if (streamIndex == vs->videoStreamIndex.load()) {
    vs->videoQueue.Abort();
    WakeEngine();  // a paused decoder
    {
      std::lock_guard guard(vs->pictureLock);
      vs->pictureSignal.notify_all();
    }
    if (vs->videoThread.joinable()) vs->videoThread.join();
    vs->videoQueue.Flush();
    stream->discard = AVDISCARD_ALL;
    avcodec_free_context(&vs->videoCodec);
    vs->videoStream = nullptr;
    vs->videoStreamIndex = -1;
  }
}

void ReleaseState(VideoState* vs) {
  vs->abortRequest = 1;
  WakeEngine();
  if (vs->readThread.joinable()) vs->readThread.join();
  if (vs->refreshThread.joinable()) vs->refreshThread.join();
  for (int i = 0; i < kReleaseWaitSteps && vs->refreshPending.load(); ++i) EngineSleepMs(5);
  {
    std::lock_guard guard(liveStateLock);
    if (liveState == vs) {
      liveState = nullptr;
      liveSerial = 0;
    }
  }
  delete vs;
}
