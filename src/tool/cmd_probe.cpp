// roavix-tool probe FILE...: the container probe's verdict on each file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "tool/tool_command.h"

namespace {

int RunProbe(const QStringList& args) {
  if (args.isEmpty()) return ToolUsageError("usage: probe FILE...");
  SetProbeDiagnostics(stderr);
  QJsonArray out;
  for (const QString& path : args) {
    if (path.startsWith("--")) return ToolUsageError(QString("unknown option '%1'").arg(path));
    const QString name = RecordingFileName(path).toLower();
    const int kind = name.contains(".mp4") ? KindMp4 : name.contains(".avi") ? KindAvi : 0;
    if (kind == 0) return ToolUsageError(QString("%1: neither an MP4 nor an AVI file name").arg(path));
    const ProbeOutcome probe = ProbeRecording(kind, path);
    if (probe.held) std::fprintf(stderr, "roavix-tool: %s: in use by another program\n", qPrintable(path));
    int frames = 0;
    if (kind == KindAvi) {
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
