// The video decoding thread: decodes packets, keeps the decoding-side clock,
// settles after a seek, converts each picture to the surface format, uploads
// it and hands it to the display side through the picture queue
// (picture_queue.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

// How far a picture may be shown after the packets that come after it.
constexpr double kReorderMargin = 0.5;

bool IsEndOfStreamPacket(const AVPacket* packet) { return !packet->data && packet->size == 0; }

// A decoder that gives nothing but errors after the end of the stream has
// nothing more to give: a frame-threaded decoder holds fewer pictures.
constexpr int kDrainErrorLimit = 256;

// Decoder state of the decoding thread.
struct DecoderDrain {
  bool draining = false;      // the end of the stream was sent
  bool framesPending = false;  // while draining: the decoder may still give pictures out
  int errors = 0;             // while draining: pictures in a row that failed to decode
};
thread_local DecoderDrain drain;

// The decoder has given out its last picture. When the display has shown
// it already, the recording ends now.
void MarkDrained(VideoState* vs) {
  if (vs->videoDrained.exchange(1)) return;
  if (vs->readAtEnd.load() && RecordingComplete(vs)) DeclareEnd(vs, WallClock());
}

// After a receive while draining: whether the decoder may still give
// pictures out. Only its end (EOF) is the end; a picture of a cut or damaged
// stream that fails to decode is not, though an endless run of them is.
bool KeepDraining(VideoState* vs, int received) {
  if (received == 0) {
    drain.errors = 0;
    return true;
  }
  if (received != AVERROR_EOF && received != AVERROR(EAGAIN) && ++drain.errors < kDrainErrorLimit) return true;
  MarkDrained(vs);
  return false;
}

// True for a packet whose picture is sure to come before the seek's target:
// pictures nothing refers to need not be decoded at all then. Without a
// presentation time the decoding time stands in, with room for reordering.
bool BeforeSeekTarget(VideoState* vs, const AVPacket* packet) {
  if (vs->seekSettle.load() != kSeekSettleStart || vs->decoderGeneration != vs->seekGeneration.load()) return false;
  const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (stamp == AV_NOPTS_VALUE) return false;
  const double margin = packet->pts != AV_NOPTS_VALUE ? 0.0 : kReorderMargin;
  const double time = stamp * av_q2d(vs->videoStream->time_base);
  return time < static_cast<double>(vs->settleTargetUs.load()) / 1e6 - SeekSettleDistance(vs) - margin;
}

}  // namespace

int DecodeNextPicture(VideoState* vs, AVFrame* frame, std::int64_t* pts, AVPacket* packet) {
  AVCodecContext* decoder = vs->videoCodec;
  bool got = false;
  if (drain.draining && drain.framesPending) {
    // Pictures the decoder still holds after the end of the stream come out
    // one per call without waiting for another packet.
    if (vs->videoQueue.abortRequest.load()) return -1;
    *packet = AVPacket{};
    const int received = avcodec_receive_frame(decoder, frame);
    got = received == 0;
    drain.framesPending = KeepDraining(vs, received);
    if (!got && drain.framesPending) return 0;  // a picture that failed: the next may come
  }
  if (!got) {
    if (vs->videoQueue.Get(packet) < 0) return -1;
    if (IsFlushPacket(packet)) {
      avcodec_flush_buffers(decoder);
      drain = DecoderDrain{};
      vs->videoDrained = 0;
      vs->decoderGeneration = vs->seekGeneration.load();
      ClearPictureQueue(vs);
      return 0;
    }
    if (IsEndOfStreamPacket(packet)) {
      if (!drain.draining) {
        avcodec_send_packet(decoder, nullptr);
        drain.draining = true;
      }
    } else {
      if (drain.draining) {
        // Data came after the end was sent: start the decoder afresh.
        avcodec_flush_buffers(decoder);
        drain = DecoderDrain{};
        vs->videoDrained = 0;
      }
      decoder->skip_frame = BeforeSeekTarget(vs, packet) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
      int sent = avcodec_send_packet(decoder, packet);
      if (sent == AVERROR(EAGAIN)) {
        got = avcodec_receive_frame(decoder, frame) == 0;
        sent = avcodec_send_packet(decoder, packet);
      }
    }
    if (!got) {
      const int received = avcodec_receive_frame(decoder, frame);
      got = received == 0;
      if (drain.draining)
        drain.framesPending = KeepDraining(vs, received);
      else if (received == AVERROR_EOF)
        MarkDrained(vs);
    } else if (drain.draining) {
      drain.framesPending = true;
    }
  }
  if (!got) return 0;
  *pts = frame->best_effort_timestamp;  // AV_NOPTS_VALUE when the picture has none
  return 1;
}

namespace {

void KeepBuffer(void*, std::uint8_t*) {}  // the slot owns its pixels

// The filter of every conversion. Shrinking averages the source pixels each
// target pixel covers (a 1080p picture goes to a small window without the
// aliasing of a two-tap filter, and at less cost); enlarging is bilinear.
int ScaleFlags(int width, int height, QSize to) {
  return to.width() <= width && to.height() <= height ? SWS_AREA : SWS_FAST_BILINEAR;
}

// A decoded picture kept by reference (the decoder's buffer is shared, not
// copied), scaled on request: snapshots and the repaint of a resized window.
class FramePicture : public PictureSource {
 public:
  explicit FramePicture(const AVFrame* decoded) : frame(av_frame_alloc()) {
    if (frame && av_frame_ref(frame, decoded) < 0) av_frame_free(&frame);
  }
  ~FramePicture() override { av_frame_free(&frame); }
  FramePicture(const FramePicture&) = delete;
  FramePicture& operator=(const FramePicture&) = delete;
  bool Valid() const { return frame != nullptr; }

  QImage Scaled(QSize size) const override {
    if (!frame || size.isEmpty()) return {};
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                        size.width(), size.height(), AV_PIX_FMT_BGRA,
                                        ScaleFlags(frame->width, frame->height, size), nullptr, nullptr, nullptr);
    if (!scaler) return {};
    // Rows 64 bytes aligned, as the converter wants them (see PictureStride).
    const int stride = FFALIGN(size.width() * 4, 64);
    auto* pixels = static_cast<std::uint8_t*>(av_malloc(static_cast<std::size_t>(stride) * size.height()));
    QImage image;
    if (pixels) image = QImage(pixels, size.width(), size.height(), stride, QImage::Format_RGB32, av_free, pixels);
    std::uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    const int rows = image.isNull() ? -1 : sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes,
                                                     strides);
    sws_freeContext(scaler);
    if (!pixels) return {};
    return rows == size.height() ? image : QImage();
  }

 private:
  AVFrame* frame;
};

// The size pictures are converted to: the video window's own size in device
// pixels, so that it paints them without scaling them again; the surface
// size when the window has none.
QSize PictureTargetSize() {
  QSize size = videoWindow ? videoWindow->PictureSize() : QSize();
  if (size.isEmpty() || size.width() > 16384 || size.height() > 16384) size = QSize(surfaceWidth, surfaceHeight);
  return size;
}

// Rows of a slot's picture are this many bytes apart: the converter's
// vector code writes whole blocks of 64 bytes, and rows of any window width
// that it met unaligned came out with stray pixels at their starts.
int PictureStride(int width) { return FFALIGN(width * SlotBytesPerPixel(), 64); }

std::size_t PictureBytes(QSize size) { return static_cast<std::size_t>(PictureStride(size.width())) * size.height(); }

// Threads of the converter for pictures of this size: one up to 1280x720,
// where slices on more threads only cost more CPU time in all (each slice
// scales the rows at its edges again, and every picture wakes them all) and
// one thread converts a picture well within the interval between pictures
// at 4x; one more per further 1280x720, so that a large window keeps up too.
int ScaleThreads(QSize size) {
  constexpr std::int64_t kPixelsPerThread = 1280 * 720;
  const std::int64_t pixels = static_cast<std::int64_t>(size.width()) * size.height();
  const std::int64_t wanted = std::max<std::int64_t>(1, (pixels + kPixelsPerThread - 1) / kPixelsPerThread);
  return static_cast<int>(std::min<std::int64_t>(wanted, std::max(1, av_cpu_count())));
}

}  // namespace

// Converts the frame to the surface format at the slot's picture size into
// the slot's buffer. The converter is made again only when its input or
// output size changes.
static int ConvertPicture(VideoState* vs, AVFrame* frame, PictureSlot& slot) {
  const AVPixelFormat outFormat = rgbMode ? converterFormat : AV_PIX_FMT_YUYV422;
  if (!vs->scaler || vs->scalerWidth != frame->width || vs->scalerHeight != frame->height ||
      vs->scalerFormat != frame->format || vs->scalerOutWidth != slot.width || vs->scalerOutHeight != slot.height) {
    sws_freeContext(vs->scaler);
    vs->scaler = sws_alloc_context();
    if (!vs->scaler) return -1;
    av_opt_set_int(vs->scaler, "srcw", frame->width, 0);
    av_opt_set_int(vs->scaler, "srch", frame->height, 0);
    av_opt_set_int(vs->scaler, "src_format", frame->format, 0);
    av_opt_set_int(vs->scaler, "dstw", slot.width, 0);
    av_opt_set_int(vs->scaler, "dsth", slot.height, 0);
    av_opt_set_int(vs->scaler, "dst_format", outFormat, 0);
    av_opt_set_int(vs->scaler, "sws_flags", ScaleFlags(frame->width, frame->height, QSize(slot.width, slot.height)), 0);
    av_opt_set_int(vs->scaler, "threads", ScaleThreads(QSize(slot.width, slot.height)), 0);
    if (sws_init_context(vs->scaler, nullptr, nullptr) < 0) {
      sws_freeContext(vs->scaler);
      vs->scaler = nullptr;
      return -1;
    }
    vs->scalerWidth = frame->width;
    vs->scalerHeight = frame->height;
    vs->scalerFormat = frame->format;
    vs->scalerOutWidth = slot.width;
    vs->scalerOutHeight = slot.height;
  }
  const int stride = PictureStride(slot.width);
  if (!slot.pixelRef) slot.pixelRef = av_buffer_create(slot.pixels.get(), slot.capacity, KeepBuffer, nullptr, 0);
  if (!vs->scaleTarget) vs->scaleTarget = av_frame_alloc();
  AVFrame* target = vs->scaleTarget;
  if (!slot.pixelRef || !target) return -1;
  av_frame_unref(target);
  target->format = outFormat;
  target->width = slot.width;
  target->height = slot.height;
  target->data[0] = slot.pixels.get();
  target->linesize[0] = stride;
  target->buf[0] = av_buffer_ref(slot.pixelRef);
  const int result = sws_scale_frame(vs->scaler, target, frame);
  av_frame_unref(target);
  return result < 0 ? -1 : 0;
}

// 1 queued, 0 nothing to queue, -1 aborted. pts kUntimed: the picture has no
// timestamp and takes the decoding clock.
int EnqueuePicture(VideoState* vs, AVFrame* frame, double pts, std::int64_t pos) {
  // No decoded picture (the frame-threaded decoder is still filling up): the
  // clock stays, so the first picture keeps its own time.
  if (!frame->data[0] || frame->pict_type == AV_PICTURE_TYPE_NONE) return 0;
  if (!std::isnan(pts))
    vs->videoClock = pts;
  else
    pts = vs->videoClock.load();
  const double frameDelay = vs->frameTick * (1 + 0.5 * frame->repeat_pict);
  vs->videoClock = vs->videoClock.load() + frameDelay;

  const int index = vs->pictureWriteIndex.load();
  PictureSlot& slot = vs->pictures[index];
  // The slot to fill is never the pending one (that is the other slot), so
  // its buffer is made and filled while the display side may still hold a
  // pending picture; only the upload waits for it, which keeps conversion
  // off the display's critical path at fast speeds.
  const QSize size = PictureTargetSize();
  if (!EnsureSlotBuffer(vs, slot, frame->format, PictureBytes(size))) return -1;
  if (!slot.pixels || slot.capacity < PictureBytes(size)) return 0;
  slot.width = size.width();
  slot.height = size.height();

  if (ConvertPicture(vs, frame, slot) < 0) {
    std::fprintf(stderr, "Cannot initialize the conversion context\n");
    return 0;
  }
  auto source = std::make_shared<FramePicture>(frame);
  slot.source = source->Valid() ? std::move(source) : nullptr;

  const int free = WaitForFreeSlot(vs);
  if (free <= 0) return free;
  slot.duration = frameDelay;
  if (RendererFree()) {
    if (auto renderer = PrimaryRenderer())
      renderer->UploadSizedPicture(slot.pixels.get(), slot.width, slot.height, PictureStride(slot.width),
                                   std::move(slot.source));
  }
  slot.pts = pts;
  slot.pos = pos;
  slot.generation = vs->decoderGeneration;
  CountPicture(vs, index);
  return 1;
}

void VideoDecodeLoop(VideoState* vs) {
  drain = DecoderDrain{};
  AVFrame* frame = av_frame_alloc();
  AVFrame* held = av_frame_alloc();  // the latest picture passed over while settling after a seek
  AVPacket* packet = av_packet_alloc();
  if (!frame || !held || !packet) {
    av_frame_free(&frame);
    av_frame_free(&held);
    av_packet_free(&packet);
    return;
  }
  const AVRational timeBase = vs->videoStream->time_base;
  std::int64_t heldPts = AV_NOPTS_VALUE, heldPos = -1;
  for (;;) {
    // Paused: asleep until play, a step, a seek or the close.
    for (;;) {
      const std::uint64_t seen = EngineWakeSeen();
      if (!vs->paused.load() || vs->videoQueue.abortRequest.load() || vs->seekSettle.load() != 0) break;
      EngineWaitForWake(seen);
    }
    std::int64_t decodedPts = AV_NOPTS_VALUE;
    int r = DecodeNextPicture(vs, frame, &decodedPts, packet);
    std::int64_t pos = packet->pos;
    const bool flushed = IsFlushPacket(packet);
    if (!flushed) av_packet_unref(packet);
    *packet = AVPacket{};
    if (r < 0) break;
    if (flushed) av_frame_unref(held);
    if (r == 0) av_frame_unref(frame);  // nothing new: no stale picture may be queued

    int settle = vs->seekSettle.load();
    if (settle == kSeekSettleStart) {
      // Pictures before the target are decoded but not shown. The frame
      // threads give pictures out a dozen packets after they went in, so the
      // picture's own time decides, not the packet's. A picture decoded
      // before the decoder met the seek's mark is from the old place.
      const bool oldPlace = vs->decoderGeneration != vs->seekGeneration.load();
      if (r == 0 && !oldPlace && vs->videoDrained.load() && held->data[0]) {
        // The stream ended before the target: its last picture is shown.
        av_frame_move_ref(frame, held);
        decodedPts = heldPts;
        pos = heldPos;
        r = 1;
      } else if (r > 0) {
        const double from = static_cast<double>(vs->settleTargetUs.load()) / 1e6 - SeekSettleDistance(vs);
        const bool early = decodedPts != AV_NOPTS_VALUE && decodedPts * av_q2d(timeBase) < from;
        if (oldPlace || early) {
          av_frame_unref(held);
          if (!oldPlace) {
            av_frame_move_ref(held, frame);
            heldPts = decodedPts;
            heldPos = pos;
          }
          av_frame_unref(frame);
          continue;
        }
      }
    }
    // This picture is queued; a new seek's mark is never overwritten.
    if (settle > 0 && r > 0)
      vs->seekSettle.compare_exchange_strong(settle, settle == kSeekSettleStart ? settle - 2 : settle - 1);
    const double pts = r > 0 && decodedPts != AV_NOPTS_VALUE ? decodedPts * av_q2d(timeBase) : kUntimed;
    const int queued = EnqueuePicture(vs, frame, pts, pos);
    if (queued < 0) break;
    if (queued > 0 && vs->step.load()) {
      std::lock_guard guard(vs->pauseLock);
      // The step ends with the first picture handed over after it was
      // asked; a pause that came during the step stays.
      if (vs->picturesQueued.load() > vs->stepAfter && vs->step.exchange(0) && !vs->paused.load())
        TogglePause(vs);
    }
    if (queued > 0 && vs->paused.load()) {
      // Paused, the picture of the new place is on its way to the screen:
      // the settling after the seek ends with it, and the decoder rests.
      int settling = vs->seekSettle.load();
      if (settling > 0 && settling < kSeekSettleStart) vs->seekSettle.compare_exchange_strong(settling, 0);
    }
    EngineSleepMs(1);
  }
  av_frame_free(&frame);
  av_frame_free(&held);
  av_packet_free(&packet);
}
