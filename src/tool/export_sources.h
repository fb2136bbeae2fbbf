#pragma once
// What both forms of export share: the recordings opened as one timeline
// (each starts where the previous one ends), the clip's files written beside
// their targets under hidden names until they are complete, and the GPX of
// the clip's seconds.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "recordings/recording_types.h"

QString AvError(int code);

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using ExportInput = std::unique_ptr<AVFormatContext, InputCloser>;

struct ExportSource {
  QString path;
  ExportInput input;
  std::int64_t offsetUs = 0;  // where it starts on the timeline
  std::int64_t durationUs = 0;
  DrivingTrack track;
};

// Opens the recordings in the order given and reads their tracks; empty, or
// why not (naming the file).
QString OpenExportSources(const QStringList& paths, std::vector<ExportSource>& sources);
// The timeline's length.
std::int64_t TimelineUs(const std::vector<ExportSource>& sources);

// Seconds on the timeline: 0 up to a day.
bool ParseExportSeconds(const QString& text, double* seconds);

// A temporary file beside the target that goes away unless committed.
class PendingFile {
 public:
  explicit PendingFile(const QString& target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  bool Made() const { return !temp.isEmpty(); }
  const QByteArray& Temp() const { return temp; }
  // 0, or the error (EEXIST when the target appeared meanwhile).
  int Commit();

 private:
  QByteArray target, temp;
  bool committed = false;
};

struct NamedTrack;
// The fixes of the seconds that overlap [startUs, endUs) on the timeline,
// per recording (those without such a second left out).
std::vector<NamedTrack> ClipTracks(const std::vector<ExportSource>& sources, std::int64_t startUs,
                                   std::int64_t endUs);
// The GPX of the fixes of the seconds that overlap [startUs, endUs) on the
// timeline.
QByteArray ClipGpx(const std::vector<ExportSource>& sources, std::int64_t startUs, std::int64_t endUs);

// Set by SIGINT and SIGTERM while an export runs (WatchExportCancel).
extern volatile std::sig_atomic_t exportCancelled;
void WatchExportCancel();

// What a clip holds on the timeline, once it is written.
struct ClipSpan {
  std::int64_t startUs = -1, endUs = -1;
};

// "\rexport: N%" on stderr in steps of 5.
class ExportProgress {
 public:
  void Show(std::int64_t doneUs, std::int64_t totalUs);

 private:
  int last = -1;
};

struct MuxerCloser {
  void operator()(AVFormatContext* m) const;
};
using ExportMuxer = std::unique_ptr<AVFormatContext, MuxerCloser>;
// An MP4 muxer writing to path (opened after its streams are added, by
// StartExportMuxer); empty, or why not.
QString MakeExportMuxer(const QByteArray& path, ExportMuxer& muxer);
QString StartExportMuxer(AVFormatContext* muxer, const QByteArray& path);
// The trailer written and the file closed; empty, or why not.
QString FinishExportMuxer(AVFormatContext* muxer);

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using ExportPacket = std::unique_ptr<AVPacket, PacketFree>;
