// roavix-tool probe FILE...: the container probe's verdict on each file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <vector>

#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "tool/tool_command.h"

namespace {

// Turns a list of recording paths into one JSON array on stdout, in argument order. A first pass
// settles each path's kind from its name and checks that it can be read; a second probes them
// using those stored kinds. Messages go to stderr, and a probe's verdict doesn't change the exit
// code.
int RunProbe(const QStringList& args) {
  if (args.isEmpty()) return ToolUsageError(ToolUsage("probe"));
  // Every file is checked before any is probed: bad input gives no partial
  // listing, and every bad file is named.
  std::vector<int> kinds;
  bool bad = false;
  for (const QString& path : args) {
    if (path.startsWith("--")) return ToolUsageError(QString("unknown option '%1'").arg(path));
    const QString name = RecordingFileName(path).toLower();
    // The match is anywhere in the name and MP4 is tried first, so "a.mp4.avi" counts as MP4; 0
    // marks no match.
    const int kind = name.contains(".mp4") ? KindMp4 : name.contains(".avi") ? KindAvi : 0;
    const QString reason = kind == 0 ? QString("neither an MP4 nor an AVI file name") : UnreadableReason(path);
    if (!reason.isEmpty()) {
      // Called for its message alone: the result is dropped so that the loop goes on to the next
      // path.
      ToolUsageError(QString("%1: %2").arg(path, reason));
      bad = true;
    }
    // Skipped for a bad path, but then the second pass never runs, so kinds[i] always belongs to
    // args[i].
    kinds.push_back(kind);
  }
  if (bad) return 2;

  SetProbeDiagnostics(stderr);
  QJsonArray out;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const QString& path = args[qsizetype(i)];
    const int kind = kinds[i];
    const ProbeOutcome probe = ProbeRecording(kind, path);
    if (probe.held) std::fprintf(stderr, "roavix-tool: %s: in use by another program\n", qPrintable(path));
    int frames = 0;
    if (kind == KindAvi) {
      // For AVI the probe result doubles as the frame count; MP4 needs its track read.
      frames = probe.result;
    } else {
      DrivingTrack track;
      ReadMp4Track(track, path);
      frames = track.videoFrames;
    }
    out.append(QJsonObject{{"path", path},
                           {"kind", kind == KindMp4 ? "mp4" : "avi"},
                           {"probe", probe.result},
                           {"videoFrames", frames},
                           {"sidecar", probe.sidecar}});
  }
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return 0;
}

const ToolCommandRegistration registration({"probe", "FILE...",
                                            "the container probe of each recording (JSON)", RunProbe});

}  // namespace
