#pragma once
// The engine's state of the open recording, shared by its threads. Ownership
// of each group of fields is written above it.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <SDL2/SDL_audio.h>

#include "engine/packet_queue.h"
#include "render/video_target.h"

// The time of a picture without a timestamp (it takes the decoding clock's).
inline constexpr double kUntimed = std::numeric_limits<double>::quiet_NaN();
// "none" for frameLastPts after a seek.
inline constexpr double kNoPts = -9.223372036854776e18;
inline constexpr int kSeekSettleStart = 4;
// The time of a picture when the recording gives none (seconds).
inline constexpr double kDefaultPictureSeconds = 1.0 / 30;
inline constexpr int kAudioBuffer2Bytes = 768000;
inline constexpr int kSilenceBytes = 1024;
inline constexpr int kAudioDiffAvgCount = 20;
inline constexpr double kAvNoSyncThreshold = 10.0;  // seconds
inline constexpr int kSampleCorrectionPercent = 10;
inline constexpr int kQueueByteLimit = 15 * 1024 * 1024;
inline constexpr int kAudioQueueMinBytes = 327680;
inline constexpr int kVideoQueueMinPackets = 5;
inline constexpr int kSeekByteFlag = AVSEEK_FLAG_BYTE;
inline constexpr int kSyncVideoMaster = 1;

// The speeds at which sound is played, its tempo in step with the picture
// and its pitch kept; at the others the device gets silence.
inline bool SpeedHasSound(double speed) { return speed >= 0.5 && speed <= 2.0; }

class AudioTempo;

struct PictureSlot {
  // written by the decoding thread before the slot is counted, read by the
  // event thread after; the counting happens under pictureLock
  double pts = 0;
  double duration = 0;
  std::int64_t pos = 0;
  std::unique_ptr<std::uint8_t[]> pixels;  // made by the event thread while allocated is 0
  std::size_t capacity = 0;                 // bytes of pixels
  AVBufferRef* pixelRef = nullptr;          // decoding thread: pixels as the converter's target
  int width = 0, height = 0;                // of the picture in pixels (the window's size)
  std::shared_ptr<const PictureSource> source;  // the decoder's picture it was made from
  int sourceFormat = AV_PIX_FMT_NONE;
  std::uint64_t generation = 0;  // the start (open or seek) the picture belongs to
  ~PictureSlot() { av_buffer_unref(&pixelRef); }
  // guarded by pictureLock
  int skip = 0;
  int allocated = 0;
  int reallocate = 0;
};

struct AudioParams {
  AVSampleFormat format = AV_SAMPLE_FMT_NONE;
  int channels = 0;
  AVChannelLayout channelLayout{};
  int rate = 0;
};

struct VideoState {
  VideoState();
  ~VideoState();

  // set once at open
  std::uint64_t serial = 0;
  std::string fileName;  // bare name, for messages
  QString folder;        // with its trailing separator
  std::string path;      // folder + file name, opened as is
  AVFormatContext* formatContext = nullptr;  // read thread only after open
  std::atomic<std::int64_t> durationUs{0};   // container duration, copied at open
  std::atomic<int> containerOpen{0};
  std::thread readThread, refreshThread, videoThread;

  // atomic: shared control flags
  std::atomic<int> abortRequest{0};
  std::atomic<int> seekRequest{0};
  std::atomic<int> seekFlags{0};
  std::atomic<std::int64_t> seekTarget{0};
  std::atomic<std::int64_t> seekRelative{0};
  std::atomic<int> seekSettle{0};
  // Each start of playing from a new place (the open, then every seek that
  // worked) has a number; the decoders and the display tag their work with
  // the number they last saw, so the sound can start with the first picture.
  std::atomic<std::uint64_t> seekGeneration{1};
  std::atomic<std::int64_t> settleTargetUs{0};  // the target of the last seek that worked
  std::atomic<int> readAtEnd{0};  // the read thread has seen the end of the file (cleared by a seek)
  std::atomic<int> ended{0};      // the recording has played to its end; never cleared
  std::atomic<double> endedAt{0};  // engine clock (seconds) when ended was set
  std::atomic<int> readPauseResult{0};
  // Pause, play and the end of a step change `paused` under pauseLock. A
  // play is carried out later, on the event thread: resumePending says it
  // is still to come, and a pause or a step after it takes it back.
  std::mutex pauseLock;
  bool resumePending = false;  // guarded by pauseLock
  // picturesQueued when the step was asked: only a picture handed over
  // after it ends the step. Guarded by pauseLock.
  std::uint64_t stepAfter = 0;
  // Playing on from one recording to the next: the state opened to follow
  // this one (written under liveStateLock); `waiting` while this one was
  // opened ahead and holds its first picture back; `handedOver` once the
  // follower took over (this state's threads are then stopping; successor
  // is the follower, written before the flag).
  std::atomic<VideoState*> follower{nullptr};
  std::atomic<int> waiting{0};
  std::atomic<int> handedOver{0};
  VideoState* successor = nullptr;
  std::atomic<int> testReadError{0};  // test hook: the next read fails with an input error
  int lastPaused = 0;                 // read thread only

  // set by the read thread before the decoders' threads start
  std::atomic<int> videoStreamIndex{-1}, audioStreamIndex{-1};
  std::atomic<int> decodersOpen{0};  // both stream decoders have been opened (or left out)
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVCodecContext* videoCodec = nullptr;  // decoding thread only once started
  AVCodecContext* audioCodec = nullptr;  // audio callback only once the device runs
  PacketQueue videoQueue, audioQueue;

  // picture queue; see PictureSlot for the slots' ownership
  PictureSlot pictures[2];
  int pictureCount = 0;                  // guarded by pictureLock
  // Pictures handed to the display since the open; written under pictureLock.
  std::atomic<std::uint64_t> picturesQueued{0};
  std::atomic<int> pictureReadIndex{0};  // event thread only writes it
  std::atomic<int> pictureWriteIndex{0};  // decoding thread only writes it
  std::mutex pictureLock;
  std::condition_variable pictureSignal;
  // the converter, decoding thread only
  SwsContext* scaler = nullptr;
  int scalerWidth = 0, scalerHeight = 0, scalerFormat = AV_PIX_FMT_NONE;
  int scalerOutWidth = 0, scalerOutHeight = 0;
  AVFrame* scaleTarget = nullptr;
  std::atomic<int> allocPixelFormat{AV_PIX_FMT_NONE};  // decoder's format, for AllocateSlotBuffer
  std::atomic<std::size_t> allocBytes{0};              // the size it is to make, for AllocateSlotBuffer

  // decoding side
  std::atomic<double> videoClock{0};
  std::atomic<int> step{0};
  std::atomic<int> videoDrained{0};  // the decoder gave out every picture after the end of the stream
  std::uint64_t decoderGeneration = 0;  // decoding thread only: the start of the pictures it decodes
  double frameTick = 0;  // seconds per codec tick, set at open of the video decoder

  // audio output; the audio callback is the only user except where marked
  SDL_AudioDeviceID audioDevice = 0;
  int audioHwBufferSize = 0;
  double audioDeviceDelay = 0;  // seconds from a callback's start until its first byte is heard
  std::vector<std::uint8_t> audioBuffer2;
  std::uint8_t silenceBuffer[kSilenceBytes] = {};
  const std::uint8_t* audioData = nullptr;
  int audioDataSize = 0, audioDataIndex = 0;
  int audioWriteBufferSize = 0;
  AVPacket* audioPacket = nullptr;
  bool audioDecoderFed = false;  // a packet was sent and its frames may be pending
  bool audioFlushComplete = false;
  AVFrame* audioFrame = nullptr;
  AudioParams sourceParams, targetParams;
  SwrContext* resampler = nullptr;
  std::atomic<double> audioClock{0};            // read by the clocks
  std::atomic<double> audioCurrentPts{0};       // read by the clocks
  std::atomic<double> audioCurrentPtsDrift{0};  // read by the clocks
  std::atomic<std::int64_t> audioCallbackTime{0};
  std::atomic<long long> audioBytesMixed{0};  // bytes of sound (not silence) handed to the device
  std::atomic<long long> audioBytesDelivered{0};  // bytes handed to the device, silence included
  std::atomic<unsigned> audioCallbackSequence{0};  // odd while audioCallbackTime and the start byte change
  std::atomic<long long> audioCallbackStartByte{0};  // audioBytesDelivered when the last callback began
  std::atomic<int> audioDeviceCalls{0};  // calls waiting for the device's lock, which a paused callback holds
  // After each start the sound waits for the first picture, then begins at
  // the sample that is due with it: samples before are dropped (skipBytes of
  // the first block), a gap before the first sample is played as silence.
  std::uint64_t audioGeneration = 0;
  bool audioAligning = false;
  int audioSkipBytes = 0;
  int audioLeadSilenceBytes = 0;
  int audioCallbackFilled = 0;  // bytes of the device buffer filled before the block being decoded
  // Read thread: a state opened ahead while the only device was taken opens
  // its device once it takes over (the format wanted; when to try again).
  bool audioDeferred = false;
  AudioParams deferredAudio;
  std::int64_t audioRetryTick = 0;
  int audioRetries = 0;
  // The block in audioData covers this part of the recording, played at
  // this tempo; away from normal speed it comes from the tempo filter, whose
  // output so far ends at audioTempoNext.
  double audioBlockStart = 0, audioBlockEnd = 0, audioBlockTempo = 1.0;
  AudioTempo* audioTempo = nullptr;
  AVFrame* audioTempoFrame = nullptr;
  double audioTempoNext = 0;
  std::int64_t audioTempoSamples = 0;  // samples handed to the filter since it was made

  // clocks; video fields by the event thread, audio ones by the audio thread
  int syncMode = kSyncVideoMaster;
  std::atomic<int> paused{0};
  std::atomic<double> speed{1.0};
  std::atomic<double> frameTimer{0};
  std::atomic<double> frameLastPts{kNoPts};
  std::atomic<double> frameLastDuration{0};
  std::atomic<double> videoCurrentPts{0};
  std::atomic<double> videoCurrentPtsDrift{0};
  std::atomic<std::int64_t> videoCurrentPos{0};
  std::atomic<int> noWait{0};
  std::atomic<int> redrawPending{0};
  std::atomic<int> refreshPending{0};
  std::atomic<int> refreshThreadDone{0};
  std::atomic<int> showOnPrimary{0};
  std::atomic<std::uint64_t> shownGeneration{0};  // the start of the picture on screen
  // audio thread only
  double audioDiffCum = 0, audioDiffAvgCoef = 0, audioDiffThreshold = 0;
  int audioDiffAvgCount = 0;
  double audioPaceCorrection = 0;  // learnt share of samples added for the device's own pace

  // caption texts, main thread only
  std::u16string caption1, caption2;

  bool HasVideo() const { return videoStreamIndex.load() >= 0; }
  bool HasAudio() const { return audioStreamIndex.load() >= 0; }
};

// read_thread.cpp. With `follows`, the state is opened ahead to follow that
// one (the live state) and waits; without, it becomes the live state.
VideoState* OpenVideoState(const QString& folder, const std::string& fileName, VideoState* follows = nullptr);
void ReadLoop(VideoState* vs);
int OpenStreamDecoder(VideoState* vs, int streamIndex);
void CloseStreamDecoder(VideoState* vs, int streamIndex);
void ReleaseState(VideoState* vs);

// recording_end.cpp. The end of the recording: every picture shown and the
// sound played out after the read thread saw the end of the file.
bool VideoComplete(VideoState* vs);
bool RecordingComplete(VideoState* vs);
// Marks the recording ended at `now` (seconds, engine clock); once only.
void DeclareEnd(VideoState* vs, double now);

// video_decoder.cpp
void VideoDecodeLoop(VideoState* vs);
int DecodeNextPicture(VideoState* vs, AVFrame* frame, std::int64_t* pts, AVPacket* packet);
int EnqueuePicture(VideoState* vs, AVFrame* frame, double pts, std::int64_t pos);

// picture_queue.cpp
int SlotBytesPerPixel();
// Event thread: makes the buffer of the slot to fill next.
void AllocateSlotBuffer(VideoState* vs);
// Display side: done with the slot at pictureReadIndex.
void NextPicture(VideoState* vs);
// Decoding side, each false (or returning early) once the video queue is
// aborted: a new start drops the pending picture and resets the display's
// timing; the slot's buffer is made when it has none; only one picture is
// ever pending, so the next waits for the display side (-1 aborted, 0 a seek
// came meanwhile and the picture is of the old place, 1 the slot is free);
// the filled slot at index becomes the pending picture.
// After a seek the first picture shown is the one on screen at the target:
// the first whose time is less than a picture's time before it (seconds).
inline double SeekSettleDistance(const VideoState* vs) {
  const double tick = vs->frameTick;
  return 0.99 * (tick > 0 ? tick : kDefaultPictureSeconds);
}
void ClearPictureQueue(VideoState* vs);
bool EnsureSlotBuffer(VideoState* vs, PictureSlot& slot, int pixelFormat, std::size_t bytes);
int WaitForFreeSlot(VideoState* vs);
void CountPicture(VideoState* vs, int index);

// audio_output.cpp
int ChooseAudioFormat(const AVCodecContext* decoder, AudioParams* wanted);
int OpenAudioDevice(VideoState* vs, const AudioParams& wanted);
int DecodeAudioBlock(VideoState* vs);
void FillAudio(void* opaque, std::uint8_t* stream, int length);
// Pauses (1) or resumes (0) the device itself, as at the end of a recording
// and after a seek; paused playing only rests the callback.
void PauseAudioOutput(VideoState* vs, int pause);
void CloseAudioOutput(VideoState* vs);

// clocks.cpp
double AudioClockNow(VideoState* vs);
double VideoClockNow(VideoState* vs);
double MasterClockNow(VideoState* vs);
void SetVideoClock(VideoState* vs, double pts, std::int64_t pos);
void TogglePause(VideoState* vs);
// Event thread, with vs->pauseLock held: the play still pending, if any.
void CarryOutPlay(VideoState* vs);
void RefreshLoop(VideoState* vs);
void RefreshPicture(VideoState* vs);
void ShowPicture(VideoState* vs);
void RedrawPicture(VideoState* vs);
int AdjustAudioSamples(VideoState* vs, int sampleCount);
void SetupAudioDriftAveraging(VideoState* vs, int wantedRate);

// follow_on.cpp. Event thread, with liveStateLock held and vs the live
// state: when vs has a follower and has shown its last picture, the
// follower becomes the live state; true when it did.
bool HandOverIfDue(VideoState* vs);

