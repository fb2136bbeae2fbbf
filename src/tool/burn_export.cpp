#include "tool/burn_export.h"

#include <algorithm>
#include <deque>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/native_path.h"
#include "recordings/data_dir.h"
#include "recordings/recording_file.h"
#include "tool/burn_defog.h"
#include "tool/burn_pictures.h"

namespace {

constexpr const char* kVideoEncoder = "libx264";
constexpr const char* kAudioEncoder = "aac";
// Sound and pictures stop by the end mark; a second past it nothing is
// read any more.
constexpr std::int64_t kReadPastEndUs = AV_TIME_BASE;

struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

Codec OpenDecoder(const AVStream* stream, QString* error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  Codec c(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) {
    *error = "no decoder for its streams";
    return nullptr;
  }
  c->thread_count = 0;
  c->pkt_timebase = stream->time_base;
  if (const int e = avcodec_open2(c.get(), codec, nullptr); e < 0) {
    *error = AvError(e);
    return nullptr;
  }
  return c;
}

// The caption clock and texts of a recording: its catalogue entry (the name's
// date and time) and its track.
RecordingEntry EntryOf(const ExportSource& s) {
  DataDirStruct catalogue([](const CatalogueMessage&) {});
  const QString name = RecordingFileName(s.path).toLower();
  const int kind = name.endsWith(".avi") ? KindAvi : KindMp4;
  QString key;
  RecordingEntry entry;
  entry.kind = kind;
  if (catalogue.ParseRecordingName(s.path, kind, &key) > 0)
    if (const RecordingEntry* e = catalogue.Entry(key)) entry = *e;
  return entry;
}

class BurnJob {
 public:
  BurnJob(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs, const BurnOptions& options)
      : sources(sources), fromUs(fromUs), toUs(std::min(toUs, TimelineUs(sources))), options(options) {}

  QString Run(const QByteArray& path) {
    if (QString e = Open(path); !e.isEmpty()) return e;
    for (std::size_t k = 0; k < sources.size() && !Done(); ++k) {
      const ExportSource& s = sources[k];
      if (s.offsetUs + s.durationUs <= fromUs && k + 1 < sources.size()) continue;
      if (QString e = RunSource(k); !e.isEmpty()) return e;
    }
    while (defog && !defog->Empty())
      if (QString e = EncodeDefogged(); !e.isEmpty()) return e;
    if (firstVideoUs < 0) return "no picture between the marks";
    if (QString e = Drain(video.get(), videoStream, nullptr); !e.isEmpty()) return e;
    if (audio) {
      if (QString e = AudioOut(true); !e.isEmpty()) return e;
      if (QString e = Drain(audio.get(), audioStream, nullptr); !e.isEmpty()) return e;
    }
    return FinishExportMuxer(muxer.get());
  }

 private:
  bool Done() const { return videoDone && (audioDone || !audio); }

  QString Open(const QByteArray& path) {
    AVFormatContext* first = sources[0].input.get();
    const int vIndex = av_find_best_stream(first, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVStream* vIn = first->streams[vIndex];
    if (QString e = MakeExportMuxer(path, muxer); !e.isEmpty()) return e;
    const AVCodecParameters* vp = vIn->codecpar;
    const bool full = vp->color_range == AVCOL_RANGE_JPEG || vp->format == AV_PIX_FMT_YUVJ420P;
    width = vp->width & ~1;
    height = vp->height & ~1;
    if (width <= 0 || height <= 0) return "the pictures have no size";
    AVRational rate = av_guess_frame_rate(first, const_cast<AVStream*>(vIn), nullptr);
    if (rate.num <= 0 || rate.den <= 0) rate = {30, 1};
    frameDuration = av_rescale_q(1, av_inv_q(rate), vIn->time_base);
    frameUs = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);

    const AVCodec* vCodec = avcodec_find_encoder_by_name(kVideoEncoder);
    video.reset(vCodec ? avcodec_alloc_context3(vCodec) : nullptr);
    if (!video) return MissingBurnEncoders();
    video->width = width;
    video->height = height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->color_range = full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    video->time_base = vIn->time_base;
    video->framerate = rate;
    video->sample_aspect_ratio = vp->sample_aspect_ratio;
    video->thread_count = 0;  // as many as x264 finds useful
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "preset", "medium", 0);
    av_dict_set(&settings, "crf", "20", 0);
    const int opened = avcodec_open2(video.get(), vCodec, &settings);
    av_dict_free(&settings);
    if (opened < 0) return QString("the H.264 encoder does not start: %1").arg(AvError(opened));
    videoStream = avformat_new_stream(muxer.get(), nullptr);
    if (!videoStream || avcodec_parameters_from_context(videoStream->codecpar, video.get()) < 0)
      return "cannot add a stream";
    videoStream->time_base = video->time_base;
    pictures = std::make_unique<BurnPictures>(width, height, video->color_range);
    if (options.defog > 0) defog = std::make_unique<DefogPool>(width, height, video->color_range, options.defog);

    const int aIndex = av_find_best_stream(first, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (aIndex >= 0) {
      const AVCodecParameters* ap = first->streams[aIndex]->codecpar;
      const AVCodec* aCodec = avcodec_find_encoder_by_name(kAudioEncoder);
      audio.reset(aCodec ? avcodec_alloc_context3(aCodec) : nullptr);
      if (!audio) return MissingBurnEncoders();
      audio->sample_rate = ap->sample_rate > 0 ? ap->sample_rate : 48000;
      audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
      if (ap->ch_layout.nb_channels > 0) av_channel_layout_copy(&audio->ch_layout, &ap->ch_layout);
      else av_channel_layout_default(&audio->ch_layout, 2);
      if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&audio->ch_layout, audio->ch_layout.nb_channels);
      audio->bit_rate = ap->bit_rate > 0 ? std::min<std::int64_t>(ap->bit_rate, 320000) : 128000;
      audio->time_base = {1, audio->sample_rate};
      if (muxer->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if (const int e = avcodec_open2(audio.get(), aCodec, nullptr); e < 0)
        return QString("the AAC encoder does not start: %1").arg(AvError(e));
      audioStream = avformat_new_stream(muxer.get(), nullptr);
      if (!audioStream || avcodec_parameters_from_context(audioStream->codecpar, audio.get()) < 0)
        return "cannot add a stream";
      audioStream->time_base = audio->time_base;
      fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, audio->ch_layout.nb_channels, audio->frame_size * 4));
      endSample = av_rescale_q(toUs - fromUs, AV_TIME_BASE_Q, audio->time_base);
    }
    if (QString e = StartExportMuxer(muxer.get(), path); !e.isEmpty()) return e;
    packet.reset(av_packet_alloc());
    decoded.reset(av_frame_alloc());
    return {};
  }

  QString RunSource(std::size_t k) {
    ExportSource& s = sources[k];
    AVFormatContext* in = s.input.get();
    const RecordingEntry entry = EntryOf(s);
    source = k;
    sourceEntry = &entry;
    const int vIndex = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int aIndex = audio ? av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    QString error;
    Codec vDecoder = OpenDecoder(in->streams[vIndex], &error);
    if (!vDecoder) return QString("%1: %2").arg(DisplayPath(s.path), error);
    Codec aDecoder;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    if (aIndex >= 0) {
      aDecoder = OpenDecoder(in->streams[aIndex], &error);
      if (!aDecoder) return QString("%1: %2").arg(DisplayPath(s.path), error);
      SwrContext* swr = nullptr;
      if (swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                              &aDecoder->ch_layout, aDecoder->sample_fmt, aDecoder->sample_rate, 0, nullptr) < 0 ||
          swr_init(swr) < 0) {
        swr_free(&swr);
        return QString("%1: its sound cannot be converted").arg(DisplayPath(s.path));
      }
      resampler.reset(swr);
    }
    if (fromUs > s.offsetUs) {
      const std::int64_t local = av_rescale_q(fromUs - s.offsetUs, AV_TIME_BASE_Q, in->streams[vIndex]->time_base);
      av_seek_frame(in, vIndex, local, AVSEEK_FLAG_BACKWARD);
    }
    auto receive = [&](AVCodecContext* decoder, bool isVideo) -> QString {
      for (;;) {
        const int r = avcodec_receive_frame(decoder, decoded.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
        if (r < 0) return QString("%1: %2").arg(DisplayPath(s.path), AvError(r));
        const AVStream* stream = in->streams[isVideo ? vIndex : aIndex];
        const std::int64_t pts = decoded->best_effort_timestamp;
        QString e;
        if (pts != AV_NOPTS_VALUE) {
          const std::int64_t at = s.offsetUs + av_rescale_q(pts, stream->time_base, AV_TIME_BASE_Q);
          e = isVideo ? VideoFrame(decoded.get(), at) : AudioFrame(decoded.get(), at, resampler.get());
        }
        av_frame_unref(decoded.get());
        if (!e.isEmpty()) return e;
      }
    };
    int e = 0;
    while (!Done() && (e = av_read_frame(in, packet.get())) >= 0) {
      if (exportCancelled) {
        av_packet_unref(packet.get());
        return "cancelled";
      }
      const int index = packet->stream_index;
      AVCodecContext* decoder = index == vIndex ? vDecoder.get() : index == aIndex ? aDecoder.get() : nullptr;
      const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (decoder && pts != AV_NOPTS_VALUE &&
          s.offsetUs + av_rescale_q(pts, in->streams[index]->time_base, AV_TIME_BASE_Q) > toUs + kReadPastEndUs) {
        // Past the end mark by a second: what the decoders hold is all.
        av_packet_unref(packet.get());
        break;
      }
      const int sent = decoder ? avcodec_send_packet(decoder, packet.get()) : 0;
      av_packet_unref(packet.get());
      // A damaged packet is the decoder's to conceal; it is not fatal.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
        return QString("%1: %2").arg(DisplayPath(s.path), AvError(sent));
      if (decoder)
        if (QString r = receive(decoder, decoder == vDecoder.get()); !r.isEmpty()) return r;
    }
    if (e < 0 && e != AVERROR_EOF) return QString("%1: %2").arg(DisplayPath(s.path), AvError(e));
    // The pictures and sound the decoders still hold.
    avcodec_send_packet(vDecoder.get(), nullptr);
    if (QString r = receive(vDecoder.get(), true); !r.isEmpty()) return r;
    if (aDecoder) {
      avcodec_send_packet(aDecoder.get(), nullptr);
      if (QString r = receive(aDecoder.get(), false); !r.isEmpty()) return r;
    }
    sourceEntry = nullptr;
    return {};
  }

  // A picture shown at `at` on the timeline. The clip holds those nearest
  // the marks' span: from half a picture before the start mark to half a
  // picture before the end mark, evenly spaced from the first at 0.
  QString VideoFrame(AVFrame* frame, std::int64_t at) {
    if (videoDone || at < fromUs - frameUs / 2) return {};
    if (at >= toUs - frameUs / 2) {
      videoDone = true;
      return {};
    }
    if (firstVideoUs < 0) firstVideoUs = at;
    if (!defog) return EncodePicture(frame, at, Captions(Second(at)));
    // Defogged by the pool, several at once; encoded in order as they come.
    if (defog->Full())
      if (QString e = EncodeDefogged(); !e.isEmpty()) return e;
    if (!defog->Put(frame)) return "out of memory";
    defogging.push_back({at, Captions(Second(at))});
    return {};
  }

  QString EncodeDefogged() {
    QString error;
    const BurnFrame defogged = defog->Take(&error);
    const Defogging next = std::move(defogging.front());
    defogging.pop_front();
    if (!defogged) return error;
    return EncodePicture(defogged.get(), next.at, next.texts);
  }

  // The picture of `at` captioned and sent to the encoder.
  QString EncodePicture(const AVFrame* frame, std::int64_t at, const InfoTexts& texts) {
    pictures->SetCaptions(texts.text1, texts.text2);
    progress.Show(at - fromUs, toUs - fromUs);
    QString error;
    AVFrame* picture = pictures->Make(frame, &error);
    if (!picture) return error;
    picture->pts = av_rescale_q(at - firstVideoUs, AV_TIME_BASE_Q, video->time_base);
    if (lastVideoPts != AV_NOPTS_VALUE && picture->pts <= lastVideoPts) return {};
    lastVideoPts = picture->pts;
    return Drain(video.get(), videoStream, picture);
  }

  int Second(std::int64_t at) const {
    return int(std::max<std::int64_t>(0, at - sources[source].offsetUs) / AV_TIME_BASE);
  }

  InfoTexts Captions(int second) const {
    const DrivingTrack& track = sources[source].track;
    return DrawInfoText(second, track.samples.data(), int(track.samples.size()), sourceEntry, options.clockOffset,
                        options.unit);
  }

  // Sound at `at` on the timeline, placed by its time: what lies before the
  // start mark, after the end mark or over sound already written is left
  // out; a gap is filled with silence.
  QString AudioFrame(AVFrame* frame, std::int64_t at, SwrContext* swr) {
    if (audioDone || !swr) return {};
    if (at >= toUs) {
      audioDone = true;
      return {};
    }
    const int capacity = swr_get_out_samples(swr, frame->nb_samples);
    if (capacity <= 0) return {};
    std::uint8_t** data = nullptr;
    if (av_samples_alloc_array_and_samples(&data, nullptr, audio->ch_layout.nb_channels, capacity, audio->sample_fmt,
                                           0) < 0)
      return "out of memory";
    std::unique_ptr<std::uint8_t*, void (*)(std::uint8_t**)> owner(data, [](std::uint8_t** d) {
      av_freep(&d[0]);
      av_freep(&d);
    });
    const int n = swr_convert(swr, data, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                              frame->nb_samples);
    if (n < 0) return AvError(n);
    const std::int64_t position = av_rescale_q(at - fromUs, AV_TIME_BASE_Q, audio->time_base);
    if (position > audioWritten) {
      const int gap = int(std::min<std::int64_t>(position, endSample) - audioWritten);
      std::uint8_t** silence = nullptr;
      if (gap > 0 && av_samples_alloc_array_and_samples(&silence, nullptr, audio->ch_layout.nb_channels, gap,
                                                        audio->sample_fmt, 0) >= 0) {
        av_samples_set_silence(silence, 0, gap, audio->ch_layout.nb_channels, audio->sample_fmt);
        av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(silence), gap);
        audioWritten += gap;
        av_freep(&silence[0]);
        av_freep(&silence);
      }
    }
    const std::int64_t skip = std::max<std::int64_t>(0, audioWritten - position);
    const std::int64_t keep = std::min<std::int64_t>(n, endSample - position) - skip;
    if (keep > 0) {
      std::vector<void*> planes(std::size_t(audio->ch_layout.nb_channels));
      for (std::size_t c = 0; c < planes.size(); ++c)
        planes[c] = data[c] + skip * av_get_bytes_per_sample(audio->sample_fmt);
      av_audio_fifo_write(fifo.get(), planes.data(), int(keep));
      audioWritten += keep;
    }
    if (audioWritten >= endSample) audioDone = true;
    return AudioOut(false);
  }

  // Whole encoder frames of the queued sound (and the rest at the end).
  QString AudioOut(bool last) {
    while (av_audio_fifo_size(fifo.get()) >= audio->frame_size || (last && av_audio_fifo_size(fifo.get()) > 0)) {
      const int n = std::min(av_audio_fifo_size(fifo.get()), audio->frame_size);
      BurnFrame chunk(av_frame_alloc());
      chunk->nb_samples = n;
      chunk->format = audio->sample_fmt;
      chunk->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&chunk->ch_layout, &audio->ch_layout);
      if (av_frame_get_buffer(chunk.get(), 0) < 0) return "out of memory";
      av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(chunk->data), n);
      chunk->pts = audioPts;
      audioPts += n;
      if (QString e = Drain(audio.get(), audioStream, chunk.get()); !e.isEmpty()) return e;
    }
    return {};
  }

  // Sends a frame (null: the end) and writes what the encoder gives back.
  QString Drain(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
    if (const int e = avcodec_send_frame(encoder, frame); e < 0 && e != AVERROR_EOF) return AvError(e);
    for (;;) {
      const int r = avcodec_receive_packet(encoder, packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
      if (r < 0) return AvError(r);
      if (encoder == video.get() && packet->duration <= 0) packet->duration = frameDuration;
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (const int w = av_interleaved_write_frame(muxer.get(), packet.get()); w < 0) return AvError(w);
    }
  }

  std::vector<ExportSource>& sources;
  const std::int64_t fromUs, toUs;
  const BurnOptions options;
  ExportMuxer muxer;
  Codec video, audio;
  AVStream *videoStream = nullptr, *audioStream = nullptr;
  std::unique_ptr<BurnPictures> pictures;
  // The pictures in the defog pool: their time and captions, in order.
  struct Defogging {
    std::int64_t at;
    InfoTexts texts;
  };
  std::unique_ptr<DefogPool> defog;
  std::deque<Defogging> defogging;
  std::unique_ptr<AVAudioFifo, FifoFree> fifo;
  ExportPacket packet;
  BurnFrame decoded;
  std::size_t source = 0;
  const RecordingEntry* sourceEntry = nullptr;
  int width = 0, height = 0;
  std::int64_t frameDuration = 1, frameUs = 0, firstVideoUs = -1, lastVideoPts = AV_NOPTS_VALUE;
  std::int64_t endSample = 0, audioWritten = 0, audioPts = 0;
  bool videoDone = false, audioDone = false;
  ExportProgress progress;
};

}  // namespace

QString MissingBurnEncoders() {
  QStringList missing;
  if (!avcodec_find_encoder_by_name(kVideoEncoder)) missing << "the H.264 encoder libx264";
  if (!avcodec_find_encoder_by_name(kAudioEncoder)) missing << "the AAC encoder";
  if (missing.isEmpty()) return {};
  return QString("--burn needs %1, which this FFmpeg (libavcodec %2) lacks; install a libavcodec built with them "
                 "(Debian's libavcodec59 has both)")
      .arg(missing.join(" and "), AV_STRINGIFY(LIBAVCODEC_VERSION));
}

QString BurnClip(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs,
                 const BurnOptions& options, const QByteArray& path, ClipSpan* span) {
  BurnJob job(sources, fromUs, toUs, options);
  if (QString e = job.Run(path); !e.isEmpty()) return e;
  span->startUs = fromUs;
  span->endUs = std::min(toUs, TimelineUs(sources));
  return {};
}
