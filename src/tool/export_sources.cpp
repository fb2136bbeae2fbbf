#include "tool/export_sources.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
}

#include "platform/native_path.h"
#include "recordings/repair/repair_files.h"
#include "tool/tool_command.h"
#include "tool/track_output.h"

QString AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromLocal8Bit(text);
}

QString OpenExportSources(const QStringList& paths, std::vector<ExportSource>& sources) {
  std::int64_t timeline = 0;
  for (const QString& path : paths) {
    ExportSource s{path, {}, timeline, 0, {}};
    if (const QString reason = ReadToolTrack(path, s.track); !reason.isEmpty())
      return QString("%1: %2").arg(DisplayPath(path), reason);
    AVFormatContext* raw = nullptr;
    if (const int e = avformat_open_input(&raw, NativePath(path).constData(), nullptr, nullptr); e < 0)
      return QString("%1: %2").arg(DisplayPath(path), AvError(e));
    s.input.reset(raw);
    // The MP4 header describes every stream for a copy and for the
    // decoders: no packets are decoded to learn more (that would cost as
    // much as the copy of a short clip), except where it leaves a stream's
    // parameters open.
    bool described = true;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      const AVCodecParameters* p = raw->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width <= 0 || !p->extradata_size)) described = false;
      if (p->codec_type == AVMEDIA_TYPE_AUDIO && (p->sample_rate <= 0 || !p->extradata_size)) described = false;
    }
    // An AVI header gives no length of its own: the streams are read then.
    if (!described || raw->duration <= 0)
      if (const int e = avformat_find_stream_info(raw, nullptr); e < 0)
        return QString("%1: %2").arg(DisplayPath(path), AvError(e));
    const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) return QString("%1: no video").arg(DisplayPath(path));
    const AVStream* v = raw->streams[video];
    s.durationUs = raw->duration > 0    ? raw->duration
                   : v->duration > 0    ? av_rescale_q(v->duration, v->time_base, AV_TIME_BASE_Q)
                                        : 0;
    timeline += s.durationUs;
    sources.push_back(std::move(s));
  }
  return {};
}

std::int64_t TimelineUs(const std::vector<ExportSource>& sources) {
  return sources.empty() ? 0 : sources.back().offsetUs + sources.back().durationUs;
}

bool ParseExportSeconds(const QString& text, double* seconds) {
  bool ok = false;
  *seconds = text.toDouble(&ok);
  return ok && *seconds >= 0 && *seconds < 24 * 3600;
}

PendingFile::PendingFile(const QString& target) : target(NativePath(target)) {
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

PendingFile::~PendingFile() {
  if (!temp.isEmpty() && !committed) ::unlink(temp.constData());
}

int PendingFile::Commit() {
  const int error = RenameNoReplace(temp.toStdString(), target.toStdString());
  committed = error == 0;
  return error;
}

std::vector<NamedTrack> ClipTracks(const std::vector<ExportSource>& sources, std::int64_t startUs,
                                   std::int64_t endUs) {
  std::vector<NamedTrack> clipTracks;
  for (const ExportSource& s : sources) {
    NamedTrack t{s.path, {}};
    const auto& samples = s.track.samples;
    for (std::size_t second = 0; second < samples.size(); ++second) {
      const std::int64_t at = s.offsetUs + std::int64_t(second) * AV_TIME_BASE;
      if (at + AV_TIME_BASE > startUs && at < endUs) t.track.samples.push_back(samples[second]);
    }
    if (!t.track.samples.empty()) clipTracks.push_back(std::move(t));
  }
  return clipTracks;
}

QByteArray ClipGpx(const std::vector<ExportSource>& sources, std::int64_t startUs, std::int64_t endUs) {
  return TrackGpx(ClipTracks(sources, startUs, endUs));
}

volatile std::sig_atomic_t exportCancelled = 0;

namespace {
void OnCancelSignal(int) { exportCancelled = 1; }
}  // namespace

void WatchExportCancel() {
  std::signal(SIGINT, OnCancelSignal);
  std::signal(SIGTERM, OnCancelSignal);
}

void ExportProgress::Show(std::int64_t doneUs, std::int64_t totalUs) {
  const int percent = int(100 * doneUs / std::max<std::int64_t>(1, totalUs));
  if (percent / 5 != last / 5 && percent < 100) {
    std::fprintf(stderr, "\rexport: %3d%%", std::max(percent, 0));
    last = percent;
  }
}

void MuxerCloser::operator()(AVFormatContext* m) const {
  if (m->pb) avio_closep(&m->pb);
  avformat_free_context(m);
}

QString MakeExportMuxer(const QByteArray& path, ExportMuxer& muxer) {
  AVFormatContext* raw = nullptr;
  if (const int e = avformat_alloc_output_context2(&raw, nullptr, "mp4", path.constData()); e < 0) return AvError(e);
  muxer.reset(raw);
  return {};
}

QString StartExportMuxer(AVFormatContext* muxer, const QByteArray& path) {
  if (const int e = avio_open(&muxer->pb, path.constData(), AVIO_FLAG_WRITE); e < 0) return AvError(e);
  if (const int e = avformat_write_header(muxer, nullptr); e < 0) return AvError(e);
  return {};
}

QString FinishExportMuxer(AVFormatContext* muxer) {
  if (const int e = av_write_trailer(muxer); e < 0) return AvError(e);
  if (const int e = avio_closep(&muxer->pb); e < 0) return AvError(e);
  return {};
}
