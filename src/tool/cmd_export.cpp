// roavix-tool export FILE... --from T --to T OUT.mp4: a clip as recorded.
// The recordings, in the order given, are one timeline (each starts where
// the previous one ends); the clip holds its pictures, sound and GPS text
// track stream-copied from the last key frame at or before --from up to the
// first key frame at or after --to (both in seconds on that timeline), so
// that it plays from its first picture. OUT.gpx beside it holds the GPS
// fixes of the clip's seconds.
//
// The clip is written to a hidden temporary file beside OUT and takes OUT's
// name only when it is complete: a failed or cancelled export (SIGINT,
// SIGTERM) leaves nothing under OUT's name. An existing OUT is refused.
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "platform/native_path.h"
#include "recordings/repair/repair_files.h"
#include "tool/tool_command.h"
#include "tool/track_output.h"

namespace {

volatile std::sig_atomic_t cancelled = 0;
void OnSignal(int) { cancelled = 1; }

QString AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromLocal8Bit(text);
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// A temporary file beside the target that goes away unless committed.
class PendingFile {
 public:
  explicit PendingFile(const QString& target) : target(NativePath(target)) {
    const QFileInfo info(target);
    QByteArray pattern = NativePath(info.dir().filePath("." + info.fileName() + ".part-XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      // mkstemp's 0600, widened to what the user's mask gives a new file.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
      ::close(fd);
      temp = pattern;
    }
  }
  ~PendingFile() {
    if (!temp.isEmpty() && !committed) ::unlink(temp.constData());
  }
  bool Made() const { return !temp.isEmpty(); }
  const QByteArray& Temp() const { return temp; }
  // 0, or the error (EEXIST when the target appeared meanwhile).
  int Commit() {
    const int error = RenameNoReplace(temp.toStdString(), target.toStdString());
    committed = error == 0;
    return error;
  }

 private:
  QByteArray target, temp;
  bool committed = false;
};

struct Source {
  QString path;
  Input input;
  std::int64_t offsetUs = 0;  // where it starts on the timeline
  std::int64_t durationUs = 0;
};

bool ParseSeconds(const QString& text, double* seconds) {
  bool ok = false;
  *seconds = text.toDouble(&ok);
  return ok && *seconds >= 0 && *seconds < 24 * 3600;
}

int RunExport(const QStringList& args) {
  QStringList paths;
  double from = -1, to = -1;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--from" || args[i] == "--to") {
      if (i + 1 >= args.size() || !ParseSeconds(args[i + 1], args[i] == "--from" ? &from : &to))
        return ToolUsageError(args[i] + " needs seconds on the recordings' timeline");
      ++i;
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else {
      paths << args[i];
    }
  }
  if (paths.size() < 2 || from < 0 || to < 0) return ToolUsageError(ToolUsage("export"));
  if (to <= from) return ToolUsageError("--to must lie after --from");
  const QString out = paths.takeLast();
  if (!out.endsWith(".mp4", Qt::CaseInsensitive)) return ToolUsageError(QString("%1: give an .mp4 name").arg(out));
  const QString gpxPath = out.left(out.size() - 4) + ".gpx";
  for (const QString& target : {out, gpxPath})
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
      return ToolUsageError(QString("%1: exists already").arg(DisplayPath(target)));

  av_log_set_level(AV_LOG_ERROR);
  std::vector<Source> sources;
  std::vector<NamedTrack> tracks;
  std::int64_t timeline = 0;
  for (const QString& path : paths) {
    NamedTrack t{path, {}};
    if (const QString reason = ReadToolTrack(path, t.track); !reason.isEmpty())
      return ToolUsageError(QString("%1: %2").arg(DisplayPath(path), reason));
    AVFormatContext* raw = nullptr;
    if (const int e = avformat_open_input(&raw, NativePath(path).constData(), nullptr, nullptr); e < 0)
      return ToolUsageError(QString("%1: %2").arg(DisplayPath(path), AvError(e)));
    Source s{path, Input(raw), timeline, 0};
    // The MP4 header describes every stream for a copy: no packets are
    // decoded to learn more (that would cost as much as the copy of a short
    // clip), except where it leaves a stream's parameters open.
    bool described = true;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      const AVCodecParameters* p = raw->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || !p->extradata_size)) described = false;
      if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || !p->extradata_size)) described = false;
    }
    if (!described)
      if (const int e = avformat_find_stream_info(raw, nullptr); e < 0)
        return ToolUsageError(QString("%1: %2").arg(DisplayPath(path), AvError(e)));
    s.durationUs = raw->duration > 0 ? raw->duration : 0;
    if (av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0)
      return ToolUsageError(QString("%1: no video").arg(DisplayPath(path)));
    timeline += s.durationUs;
    sources.push_back(std::move(s));
    tracks.push_back(std::move(t));
  }
  const std::int64_t fromUs = std::int64_t(from * 1e6), toUs = std::int64_t(to * 1e6);
  if (fromUs >= timeline)
    return ToolUsageError(QString("--from %1 lies beyond the recordings' %2 s").arg(from).arg(timeline / 1e6));

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  PendingFile pending(out), pendingGpx(gpxPath);
  if (!pending.Made() || !pendingGpx.Made())
    return ToolUsageError(QString("%1: cannot write beside it (%2)").arg(DisplayPath(out), std::strerror(errno)));

  // The output's streams: those of the first recording that are video,
  // audio or the GPS text; later recordings feed them by media type.
  AVFormatContext* muxer = nullptr;
  if (const int e = avformat_alloc_output_context2(&muxer, nullptr, "mp4", pending.Temp().constData()); e < 0)
    return ToolUsageError(AvError(e));
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> muxerOwner(muxer, [](AVFormatContext* m) {
    if (m->pb) avio_closep(&m->pb);
    avformat_free_context(m);
  });
  const AVMediaType kTypes[] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE};
  std::vector<AVStream*> outStreams(3, nullptr);
  for (int k = 0; k < 3; ++k) {
    const int index = av_find_best_stream(sources[0].input.get(), kTypes[k], -1, -1, nullptr, 0);
    if (index < 0) continue;
    const AVStream* in = sources[0].input->streams[index];
    AVStream* o = avformat_new_stream(muxer, nullptr);
    if (!o || avcodec_parameters_copy(o->codecpar, in->codecpar) < 0) return ToolUsageError("cannot add a stream");
    o->codecpar->codec_tag = 0;
    o->time_base = in->time_base;
    outStreams[k] = o;
  }
  auto fail = [&](const QString& message) {
    std::fprintf(stderr, "\nroavix-tool: %s: %s; nothing is kept\n", qPrintable(DisplayPath(out)), qPrintable(message));
    return 1;
  };
  if (const int e = avio_open(&muxer->pb, pending.Temp().constData(), AVIO_FLAG_WRITE); e < 0) return fail(AvError(e));
  if (const int e = avformat_write_header(muxer, nullptr); e < 0) return fail(AvError(e));

  // On the timeline, in microseconds: the key frame the clip starts on and
  // the one it ends before (-1 until seen).
  std::int64_t cutStart = -1, cutEnd = -1;
  AVPacket* packet = av_packet_alloc();
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetOwner(packet, [](AVPacket* p) { av_packet_free(&p); });
  int lastPercent = -1;
  // A GPS text sample lasts its second, but not past the clip's end, which
  // is known only later: each is written when the next one comes.
  AVPacket* heldText = av_packet_alloc();
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> heldOwner(heldText, [](AVPacket* p) { av_packet_free(&p); });
  bool holding = false;
  auto flushText = [&]() -> int {
    if (!holding) return 0;
    holding = false;
    const AVRational tb = outStreams[2]->time_base;
    const std::int64_t end = cutEnd >= 0 ? av_rescale_q(cutEnd - cutStart, AV_TIME_BASE_Q, tb) : INT64_MAX;
    if (heldText->pts >= end) {
      av_packet_unref(heldText);
      return 0;
    }
    if (heldText->duration > 0 && heldText->pts + heldText->duration > end) heldText->duration = end - heldText->pts;
    return av_interleaved_write_frame(muxer, heldText);
  };
  std::int64_t lastDts[3] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE, AV_NOPTS_VALUE};  // written, per output stream
  for (Source& s : sources) {
    if (cutEnd >= 0) break;
    if (s.offsetUs + s.durationUs <= fromUs && &s != &sources.back()) continue;
    AVFormatContext* in = s.input.get();
    std::vector<int> kindOf(in->nb_streams, -1);
    for (int k = 0; k < 3; ++k) {
      const int index = av_find_best_stream(in, kTypes[k], -1, -1, nullptr, 0);
      if (index >= 0 && outStreams[k]) kindOf[index] = k;
    }
    const int video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (cutStart < 0 && fromUs > s.offsetUs) {
      const std::int64_t local = av_rescale_q(fromUs - s.offsetUs, AV_TIME_BASE_Q, in->streams[video]->time_base);
      av_seek_frame(in, video, local, AVSEEK_FLAG_BACKWARD);
    }
    int e = 0;
    while ((e = av_read_frame(in, packet)) >= 0) {
      if (cancelled) {
        av_packet_unref(packet);
        return fail("cancelled");
      }
      const int kind = kindOf[packet->stream_index];
      const AVStream* inStream = in->streams[packet->stream_index];
      const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (kind < 0 || pts == AV_NOPTS_VALUE) {
        av_packet_unref(packet);
        continue;
      }
      const std::int64_t at = s.offsetUs + av_rescale_q(pts, inStream->time_base, AV_TIME_BASE_Q);
      const bool key = kind == 0 && (packet->flags & AV_PKT_FLAG_KEY);
      if (cutStart < 0) {
        // The clip begins on a key frame (the seek's); what comes before it
        // is left out.
        if (!key) {
          av_packet_unref(packet);
          continue;
        }
        cutStart = at;
      }
      if (key && at >= toUs && cutEnd < 0) cutEnd = at;
      const bool late = cutEnd >= 0 && at >= cutEnd;
      if (at < cutStart || late) {
        av_packet_unref(packet);
        // Sound and text interleaved after the closing key frame may still
        // belong before it; a second past it nothing does.
        if (cutEnd >= 0 && at > cutEnd + AV_TIME_BASE) break;
        continue;
      }
      AVStream* o = outStreams[kind];
      const std::int64_t shift = av_rescale_q(s.offsetUs - cutStart, AV_TIME_BASE_Q, inStream->time_base);
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
      if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
      av_packet_rescale_ts(packet, inStream->time_base, o->time_base);
      // A recording's sound may run a frame past its length: at the join
      // with the next one such a frame overlaps and is left out.
      if (packet->dts != AV_NOPTS_VALUE && lastDts[kind] != AV_NOPTS_VALUE && packet->dts <= lastDts[kind]) {
        av_packet_unref(packet);
        continue;
      }
      if (packet->dts != AV_NOPTS_VALUE) lastDts[kind] = packet->dts;
      packet->stream_index = o->index;
      packet->pos = -1;
      if (kind == 2) {
        if (const int w = flushText(); w < 0) return fail(AvError(w));
        av_packet_move_ref(heldText, packet);
        holding = true;
      } else if (const int w = av_interleaved_write_frame(muxer, packet); w < 0) {
        return fail(AvError(w));
      }
      const int percent = int(100 * (at - cutStart) / std::max<std::int64_t>(1, toUs - cutStart));
      if (percent / 5 != lastPercent / 5 && percent < 100) {
        std::fprintf(stderr, "\rexport: %3d%%", std::min(percent, 100));
        lastPercent = percent;
      }
    }
    if (e < 0 && e != AVERROR_EOF) return fail(QString("%1: %2").arg(DisplayPath(s.path), AvError(e)));
  }
  if (cutStart < 0) return fail("no key frame in the marks");
  if (const int w = flushText(); w < 0) return fail(AvError(w));
  if (const int e = av_write_trailer(muxer); e < 0) return fail(AvError(e));
  if (const int e = avio_closep(&muxer->pb); e < 0) return fail(AvError(e));
  if (cancelled) return fail("cancelled");

  // The GPS fixes of the clip's seconds.
  const std::int64_t endUs = cutEnd >= 0 ? cutEnd : timeline;
  std::vector<NamedTrack> clipTracks;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    NamedTrack t{tracks[k].path, {}};
    const auto& samples = tracks[k].track.samples;
    for (std::size_t second = 0; second < samples.size(); ++second) {
      const std::int64_t at = sources[k].offsetUs + std::int64_t(second) * AV_TIME_BASE;
      if (at + AV_TIME_BASE > cutStart && at < endUs) t.track.samples.push_back(samples[second]);
    }
    if (!t.track.samples.empty()) clipTracks.push_back(std::move(t));
  }
  const QByteArray gpx = TrackGpx(clipTracks);
  FILE* g = std::fopen(pendingGpx.Temp().constData(), "wb");
  if (!g || std::fwrite(gpx.constData(), 1, gpx.size(), g) != std::size_t(gpx.size()) || std::fclose(g) != 0)
    return fail(QString("%1: cannot write").arg(DisplayPath(gpxPath)));
  if (const int e = pending.Commit()) return fail(std::strerror(e));
  if (const int e = pendingGpx.Commit()) return fail(QString("%1: %2").arg(DisplayPath(gpxPath), std::strerror(e)));
  std::fprintf(stderr, "\rexport: 100%%\n");
  std::printf("%s: %.3f s from %.3f s\n", qPrintable(DisplayPath(out)), (endUs - cutStart) / 1e6, cutStart / 1e6);
  return 0;
}

const ToolCommandRegistration registration(
    {"export", "FILE... --from T --to T OUT.mp4",
     "a clip as recorded: the recordings as one timeline, stream-copied from the key frame at or before T "
     "(seconds) to the one at or after T, with the GPS text track, and OUT.gpx beside it",
     RunExport});

}  // namespace
