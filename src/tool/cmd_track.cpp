// roavix-tool track FILE [--format json|gpx|csv]: the GPS track of a
// recording after back-fill. Beside the sample's own fields, each sample
// carries decimal degrees, its UTC time in ISO 8601 and its speed in km/h
// (CSV: in mph too; GPX: in m/s);
// GPX holds the real fixes only. A recording without GPS data gives an empty
// track.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "tool/tool_command.h"

namespace {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kKmhPerKnot = 1.852;
constexpr double kMphPerKnot = 1852.0 / 1609.344;

QString Char(char c) { return c ? QString(QChar(c)) : QString(); }

// A one-character field for CSV: letters and digits only, so that no byte
// of a damaged sentence can split a row or a cell.
QString CsvChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) ? QString(QChar(c)) : QString(); }

double Rounded(double v, double scale) { return std::round(v * scale) / scale; }

// Signed decimal degrees, rounded to the micro-degrees the sample holds: the
// hemisphere gives the sign even when the whole degrees are 0.
double Degrees(std::int32_t whole, std::int32_t micro, char hemisphere, char negative) {
  const double v = std::abs(double(whole)) + micro / 1e6;
  return Rounded(hemisphere == negative || whole < 0 ? -v : v, 1e6);
}
double Latitude(const GpsSample& s) { return Degrees(s.latDegrees, s.latMicro, s.latHemisphere, 'S'); }
double Longitude(const GpsSample& s) { return Degrees(s.lngDegrees, s.lngMicro, s.lngHemisphere, 'W'); }
double SpeedKmh(const GpsSample& s) { return Rounded(s.speedKnots * kKmhPerKnot, 1e3); }
double SpeedMph(const GpsSample& s) { return Rounded(s.speedKnots * kMphPerKnot, 1e3); }

// "yyyy-mm-ddThh:mm:ssZ" when the sample has a date and a time and both
// exist, else empty.
QString UtcTime(const GpsSample& s) {
  const QDate date = GpsDate(s.date);
  if (s.time == 0 || !date.isValid() || !GpsTimeInRange(s.time)) return {};
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(), date.day(),
                           s.time / 10000, s.time / 100 % 100, s.time % 100);
}

// A sample the outputs may treat as a place: a valid fix with numbers in range.
bool ValidFix(const GpsSample& s) { return s.ValidPosition() && SampleInRange(s); }

// The file name as XML text: escaped, without control characters.
QByteArray XmlName(const QString& path) {
  QString name = RecordingFileName(path);
  name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
  return name.toHtmlEscaped().toUtf8();
}

QByteArray Gpx(const QString& path, const DrivingTrack& track) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"roavix-tool\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
      "  <trk>\n    <name>" +
      XmlName(path) + "</name>\n    <trkseg>\n";
  // Real fixes only: copies made for seconds without a fix repeat a time.
  for (const GpsSample& s : track.samples) {
    const QString utc = UtcTime(s);
    if (!ValidFix(s) || s.mark != 0 || utc.isEmpty()) continue;
    // GPX longitudes run from -180 up to, not including, 180.
    const double lng = Longitude(s) == 180 ? -180 : Longitude(s);
    out += QString::asprintf(
               "      <trkpt lat=\"%.6f\" lon=\"%.6f\"><time>%s</time><extensions><gpxtpx:TrackPointExtension>"
               "<gpxtpx:speed>%.3f</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions></trkpt>\n",
               Latitude(s), lng, qPrintable(utc), s.speedKnots * kMetresPerSecondPerKnot)
               .toUtf8();
  }
  out += "    </trkseg>\n  </trk>\n</gpx>\n";
  return out;
}

QByteArray Csv(const DrivingTrack& track) {
  QByteArray out =
      "second,status,isRmc,mark,latHemisphere,lngHemisphere,latDegrees,latMicro,lngDegrees,lngMicro,"
      "speedKnots,time,date,valid,lat,lng,utc,speedKmh,speedMph\n";
  for (std::size_t k = 0; k < track.samples.size(); ++k) {
    const GpsSample& s = track.samples[k];
    const bool finite = std::isfinite(s.speedKnots);
    out += QString::asprintf("%zu,%s,%d,%d,%s,%s,%d,%d,%d,%d,%s,%d,%d,%d,%.6f,%.6f,%s,%s,%s\n", k,
                             qPrintable(CsvChar(s.status)), s.isRmc, s.mark, qPrintable(CsvChar(s.latHemisphere)),
                             qPrintable(CsvChar(s.lngHemisphere)), s.latDegrees, s.latMicro, s.lngDegrees,
                             s.lngMicro, finite ? qPrintable(QString::asprintf("%.3f", s.speedKnots)) : "",
                             s.time, s.date, ValidFix(s) ? 1 : 0, Latitude(s), Longitude(s),
                             qPrintable(UtcTime(s)),
                             finite ? qPrintable(QString::asprintf("%.3f", SpeedKmh(s))) : "",
                             finite ? qPrintable(QString::asprintf("%.3f", SpeedMph(s))) : "")
               .toUtf8();
  }
  return out;
}

QByteArray Json(const QString& path, const DrivingTrack& track) {
  QJsonArray samples;
  for (const GpsSample& s : track.samples) {
    const QString utc = UtcTime(s);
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
                               {"date", s.date},
                               {"valid", ValidFix(s)},
                               {"lat", Latitude(s)},
                               {"lng", Longitude(s)},
                               {"utc", utc.isEmpty() ? QJsonValue() : QJsonValue(utc)},
                               {"speedKmh", SpeedKmh(s)}});
  }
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
  if (path.isEmpty()) return ToolUsageError(ToolUsage("track"));
  const QString name = RecordingFileName(path).toLower();
  const int kind = name.contains(".mp4") ? KindMp4 : name.contains(".avi") ? KindAvi : 0;
  if (kind == 0) return ToolUsageError(QString("%1: neither an MP4 nor an AVI file name").arg(path));
  if (const QString reason = UnreadableReason(path); !reason.isEmpty())
    return ToolUsageError(QString("%1: %2").arg(path, reason));

  DrivingTrack track;
  if (kind == KindAvi) {
    SetProbeDiagnostics(stderr);
    const ProbeOutcome probe = ProbeRecording(KindAvi, path);
    track.videoFrames = probe.result;
    // The sidecar is read even when the probe refuses the AVI file itself;
    // without one the recording has no GPS data: an empty track, as the
    // viewer shows it.
    RecordingFile side;
    unsigned char magic[4];
    if (side.Open(SidecarPath(path)) && side.ReadExact(0, magic, 4) && std::equal(magic, magic + 4, "KESP"))
      track.sidecar = kSidecarFound;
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
