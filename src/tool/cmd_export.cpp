// roavix-tool export FILE... --from T --to T [--burn] [--defog N] OUT.mp4:
// a clip of the recordings, which in the order given are one timeline (each
// starts where the previous one ends); T are seconds on it. As recorded, the
// clip holds its pictures, sound and GPS text track stream-copied from the
// last key frame at or before --from up to the first key frame at or after
// --to, so that it plays from its first picture. With --burn it is encoded
// anew (H.264, AAC) from the picture shown at --from up to --to, with the
// captions drawn into every picture and, with --defog, the picture defogged
// (burn_export.h). OUT.gpx beside it holds the GPS fixes of the clip's
// seconds.
//
// The clip is written to a hidden temporary file beside OUT and takes OUT's
// name only when it is complete: a failed or cancelled export (SIGINT,
// SIGTERM) leaves nothing under OUT's name. An existing OUT is refused.
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/app_settings.h"
#include "platform/native_path.h"
#include "tool/burn_export.h"
#include "tool/clip_export.h"
#include "tool/export_sources.h"
#include "tool/tool_command.h"

namespace {

// The stream copy of the key frames around the marks; empty, or why it
// failed.
QString CopyClip(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs, const QByteArray& temp,
                 ClipSpan* span) {
  // The output's streams: those of the first recording that are video,
  // audio or the GPS text; later recordings feed them by media type.
  ExportMuxer muxerOwner;
  if (QString e = MakeExportMuxer(temp, muxerOwner); !e.isEmpty()) return e;
  AVFormatContext* muxer = muxerOwner.get();
  const AVMediaType kTypes[] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE};
  std::vector<AVStream*> outStreams(3, nullptr);
  for (int k = 0; k < 3; ++k) {
    const int index = av_find_best_stream(sources[0].input.get(), kTypes[k], -1, -1, nullptr, 0);
    if (index < 0) continue;
    const AVStream* in = sources[0].input->streams[index];
    AVStream* o = avformat_new_stream(muxer, nullptr);
    if (!o || avcodec_parameters_copy(o->codecpar, in->codecpar) < 0) return "cannot add a stream";
    o->codecpar->codec_tag = 0;
    o->time_base = in->time_base;
    outStreams[k] = o;
  }
  if (QString e = StartExportMuxer(muxer, temp); !e.isEmpty()) return e;

  // On the timeline, in microseconds: the key frame the clip starts on and
  // the one it ends before (-1 until seen).
  std::int64_t cutStart = -1, cutEnd = -1;
  ExportPacket packetOwner(av_packet_alloc());
  AVPacket* packet = packetOwner.get();
  ExportProgress progress;
  // A GPS text sample lasts its second, but not past the clip's end, which
  // is known only later: each is written when the next one comes.
  ExportPacket heldOwner(av_packet_alloc());
  AVPacket* heldText = heldOwner.get();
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
  for (ExportSource& s : sources) {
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
      if (exportCancelled) {
        av_packet_unref(packet);
        return "cancelled";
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
        if (const int w = flushText(); w < 0) return AvError(w);
        av_packet_move_ref(heldText, packet);
        holding = true;
      } else if (const int w = av_interleaved_write_frame(muxer, packet); w < 0) {
        return AvError(w);
      }
      progress.Show(at - cutStart, toUs - cutStart);
    }
    if (e < 0 && e != AVERROR_EOF) return QString("%1: %2").arg(DisplayPath(s.path), AvError(e));
  }
  if (cutStart < 0) return "no key frame in the marks";
  if (const int w = flushText(); w < 0) return AvError(w);
  if (QString e = FinishExportMuxer(muxer); !e.isEmpty()) return e;
  span->startUs = cutStart;
  span->endUs = cutEnd >= 0 ? cutEnd : TimelineUs(sources);
  return {};
}

// The viewer's speed unit and clock offset, which its captions use.
BurnOptions ViewerCaptionSettings(int defog) {
  BurnOptions options;
  options.defog = defog;
  const QString unit = ReadSettingString("State", "speedUnit", QString()).trimmed().toLower();
  options.unit = unit == "mph" ? SpeedUnit::Mph : SpeedUnit::Kmh;
  options.clockOffset = ParseGpsClockOffset(ReadSettingString("Settings/Gps", "clockOffset", QString()));
  return options;
}

}  // namespace

QString WriteClip(std::vector<ExportSource>& sources, std::int64_t fromUs, std::int64_t toUs, bool burn, int defog,
                  const QByteArray& path, ClipSpan* span) {
  return burn ? BurnClip(sources, fromUs, toUs, ViewerCaptionSettings(std::max(defog, 0)), path, span)
              : CopyClip(sources, fromUs, toUs, path, span);
}

QString ParseDefogStrength(const QStringList& args, int i, int* defog) {
  bool ok = false;
  if (i + 1 < args.size()) *defog = args[i + 1].toInt(&ok);
  if (ok && *defog >= 0 && *defog <= kMaxBurnDefog) return {};
  return QString("--defog needs a strength, a whole number from 0 to %1%2")
      .arg(kMaxBurnDefog)
      .arg(i + 1 < args.size() ? QString(" (not '%1')").arg(args[i + 1]) : QString());
}

namespace {

int RunExport(const QStringList& args) {
  QStringList paths;
  double from = -1, to = -1;
  bool burn = false;
  int defog = -1;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--from" || args[i] == "--to") {
      if (i + 1 >= args.size() || !ParseExportSeconds(args[i + 1], args[i] == "--from" ? &from : &to))
        return ToolUsageError(args[i] + " needs seconds on the recordings' timeline");
      ++i;
    } else if (args[i] == "--burn") {
      burn = true;
    } else if (args[i] == "--defog") {
      if (const QString error = ParseDefogStrength(args, i, &defog); !error.isEmpty()) return ToolUsageError(error);
      ++i;
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else {
      paths << args[i];
    }
  }
  if (paths.size() < 2 || from < 0 || to < 0) return ToolUsageError(ToolUsage("export"));
  if (to <= from) return ToolUsageError("--to must lie after --from");
  if (defog >= 0 && !burn) return ToolUsageError("--defog needs --burn: the pictures are changed and encoded anew");
  const QString out = paths.takeLast();
  if (!out.endsWith(".mp4", Qt::CaseInsensitive)) return ToolUsageError(QString("%1: give an .mp4 name").arg(out));
  const QString gpxPath = out.left(out.size() - 4) + ".gpx";
  for (const QString& target : {out, gpxPath})
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
      return ToolUsageError(QString("%1: exists already").arg(DisplayPath(target)));
  if (burn)
    if (const QString missing = MissingBurnEncoders(); !missing.isEmpty()) return ToolUsageError(missing);

  av_log_set_level(AV_LOG_ERROR);
  std::vector<ExportSource> sources;
  if (const QString error = OpenExportSources(paths, sources); !error.isEmpty()) return ToolUsageError(error);
  const std::int64_t fromUs = std::int64_t(from * 1e6), toUs = std::int64_t(to * 1e6);
  const std::int64_t timeline = TimelineUs(sources);
  if (fromUs >= timeline)
    return ToolUsageError(QString("--from %1 lies beyond the recordings' %2 s").arg(from).arg(timeline / 1e6));

  WatchExportCancel();
  PendingFile pending(out), pendingGpx(gpxPath);
  if (!pending.Made() || !pendingGpx.Made())
    return ToolUsageError(QString("%1: cannot write beside it (%2)").arg(DisplayPath(out), std::strerror(errno)));
  auto fail = [&](const QString& message) {
    std::fprintf(stderr, "\nroavix-tool: %s: %s; nothing is kept\n", qPrintable(DisplayPath(out)), qPrintable(message));
    return 1;
  };
  ClipSpan span;
  const QString error = WriteClip(sources, fromUs, toUs, burn, defog, pending.Temp(), &span);
  if (!error.isEmpty()) return fail(error);
  if (exportCancelled) return fail("cancelled");

  const QByteArray gpx = ClipGpx(sources, span.startUs, span.endUs);
  FILE* g = std::fopen(pendingGpx.Temp().constData(), "wb");
  if (!g || std::fwrite(gpx.constData(), 1, gpx.size(), g) != std::size_t(gpx.size()) || std::fclose(g) != 0)
    return fail(QString("%1: cannot write").arg(DisplayPath(gpxPath)));
  if (const int e = pending.Commit()) return fail(std::strerror(e));
  if (const int e = pendingGpx.Commit()) return fail(QString("%1: %2").arg(DisplayPath(gpxPath), std::strerror(e)));
  std::fprintf(stderr, "\rexport: 100%%\n");
  std::printf("%s: %.3f s from %.3f s\n", qPrintable(DisplayPath(out)), (span.endUs - span.startUs) / 1e6,
              span.startUs / 1e6);
  return 0;
}

const ToolCommandRegistration registration(
    {"export", "FILE... --from T --to T [--burn] [--defog N] OUT.mp4",
     "a clip: the recordings as one timeline, stream-copied from the key frame at or before T (seconds) to the "
     "one at or after T, with the GPS text track, and OUT.gpx beside it; --burn encodes it anew from T to T "
     "with the captions drawn in (and defogged at strength N, 1..15)",
     RunExport});

}  // namespace
