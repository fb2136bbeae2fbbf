// roavix-tool track FILE [--format json|gpx|csv]: the GPS track of a
// recording after back-fill.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "tool/tool_command.h"

namespace {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

QString Char(char c) { return c ? QString(QChar(c)) : QString(); }

// Signed decimal degrees: the hemisphere gives the sign even when the whole
// degrees are 0.
double Degrees(std::int32_t whole, std::int32_t micro, char hemisphere, char negative) {
  const double v = std::abs(double(whole)) + micro / 1e6;
  return hemisphere == negative || whole < 0 ? -v : v;
}

// "yyyy-mm-ddThh:mm:ssZ" from ddmmyy and hhmmss; two-digit years 80..99 are
// 1980..1999.
QString IsoTime(std::int32_t date, std::int32_t time) {
  const int yy = date % 100, mm = date / 100 % 100, dd = date / 10000;
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", yy < 80 ? 2000 + yy : 1900 + yy, mm, dd,
                           time / 10000, time / 100 % 100, time % 100);
}

QByteArray Gpx(const QString& path, const DrivingTrack& track) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"roavix-tool\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
      "  <trk>\n    <name>" +
      RecordingFileName(path).toHtmlEscaped().toUtf8() + "</name>\n    <trkseg>\n";
  // Real fixes only: copies made for seconds without a fix repeat a time.
  for (const GpsSample& s : track.samples) {
    if (!s.ValidPosition() || s.mark != 0) continue;
    out += QString::asprintf(
               "      <trkpt lat=\"%.6f\" lon=\"%.6f\"><time>%s</time><extensions><gpxtpx:TrackPointExtension>"
               "<gpxtpx:speed>%.3f</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions></trkpt>\n",
               Degrees(s.latDegrees, s.latMicro, s.latHemisphere, 'S'),
               Degrees(s.lngDegrees, s.lngMicro, s.lngHemisphere, 'W'), qPrintable(IsoTime(s.date, s.time)),
               s.speedKnots * kMetresPerSecondPerKnot)
               .toUtf8();
  }
  out += "    </trkseg>\n  </trk>\n</gpx>\n";
  return out;
}

QByteArray Csv(const DrivingTrack& track) {
  QByteArray out =
      "second,status,isRmc,mark,latHemisphere,lngHemisphere,latDegrees,latMicro,lngDegrees,lngMicro,"
      "speedKnots,time,date\n";
  for (std::size_t k = 0; k < track.samples.size(); ++k) {
    const GpsSample& s = track.samples[k];
    out += QString::asprintf("%zu,%s,%d,%d,%s,%s,%d,%d,%d,%d,%.3f,%d,%d\n", k, qPrintable(Char(s.status)),
                             s.isRmc, s.mark, qPrintable(Char(s.latHemisphere)),
                             qPrintable(Char(s.lngHemisphere)), s.latDegrees, s.latMicro, s.lngDegrees,
                             s.lngMicro, s.speedKnots, s.time, s.date)
               .toUtf8();
  }
  return out;
}

QByteArray Json(const QString& path, const DrivingTrack& track) {
  QJsonArray samples;
  for (const GpsSample& s : track.samples)
    samples.append(QJsonObject{{"status", Char(s.status)},
                               {"isRmc", s.isRmc},
                               {"mark", s.mark},
                               {"latHemisphere", Char(s.latHemisphere)},
                               {"lngHemisphere", Char(s.lngHemisphere)},
                               {"latDegrees", s.latDegrees},
                               {"latMicro", s.latMicro},
                               {"lngDegrees", s.lngDegrees},
                               {"lngMicro", s.lngMicro},
                               {"speedKnots", s.speedKnots},
                               {"time", s.time},
                               {"date", s.date}});
  const QJsonObject out{{"path", path},
                        {"videoFrames", track.videoFrames},
                        {"sampleCount", track.sampleCount},
                        {"samples", samples}};
  return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

int RunTrack(const QStringList& args) {
  QString path, format = "json";
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--format") {
      if (i + 1 >= args.size()) return ToolUsageError("--format needs json, gpx or csv");
      format = args[++i];
      if (format != "json" && format != "gpx" && format != "csv")
        return ToolUsageError(QString("--format '%1' is not json, gpx or csv").arg(format));
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else if (path.isEmpty()) {
      path = args[i];
    } else {
      return ToolUsageError("give one FILE");
    }
  }
  if (path.isEmpty()) return ToolUsageError("usage: track FILE [--format json|gpx|csv]");
  const QString name = RecordingFileName(path).toLower();
  const int kind = name.contains(".mp4") ? KindMp4 : name.contains(".avi") ? KindAvi : 0;
  if (kind == 0) return ToolUsageError(QString("%1: neither an MP4 nor an AVI file name").arg(path));

  DrivingTrack track;
  if (kind == KindAvi) {
    SetProbeDiagnostics(stderr);
    const ProbeOutcome probe = ProbeRecording(KindAvi, path);
    track.videoFrames = probe.result;
    // The sidecar is read even when the probe refuses the AVI file itself.
    RecordingFile side;
    unsigned char magic[4];
    if (side.Open(SidecarPath(path)) && side.ReadExact(0, magic, 4) && std::equal(magic, magic + 4, "KESP"))
      track.sidecar = kSidecarFound;
    if (track.sidecar != kSidecarFound) return ToolUsageError(QString("%1: no GPS sidecar beside it").arg(path));
    ReadSidecarTrack(track, path);
  } else {
    bool held = false;
    const int r = ReadMp4Track(track, path, &held);
    if (r == -1)
      return ToolUsageError(QString("%1: an unfinished recording (no MP4 header); repair it first").arg(path));
    if (r == 0)
      return ToolUsageError(held ? QString("%1: in use by another program").arg(path)
                                 : QString("%1: cannot be opened or is no MP4 file").arg(path));
  }
  const QByteArray out = format == "gpx" ? Gpx(path, track) : format == "csv" ? Csv(track) : Json(path, track);
  std::fwrite(out.constData(), 1, out.size(), stdout);
  return 0;
}

const ToolCommandRegistration registration(
    {"track", "FILE [--format json|gpx|csv]",
     "the GPS samples of a recording after back-fill (JSON; GPX 1.1 of the fixes, or CSV)", RunTrack});

}  // namespace
