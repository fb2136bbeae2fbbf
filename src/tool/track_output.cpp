// Beside the sample's own fields, each sample carries decimal degrees, its
// UTC time in ISO 8601 and its speed in km/h (CSV: in mph too; GPX: in m/s).
// GPX and KML hold the real fixes only. A recording without GPS data gives
// an empty track.
#include "tool/track_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/native_path.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "recordings/trip_list.h"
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

double SpeedMph(const GpsSample& s) { return Rounded(s.speedKnots * kMphPerKnot, 1e3); }

// A sample the outputs may treat as a place: a valid fix with numbers in range.
bool ValidFix(const GpsSample& s) { return s.ValidPosition() && SampleInRange(s); }

// GPX and KML longitudes run from -180 up to, not including, 180.
double MapLongitude(const GpsSample& s) { return SampleLongitude(s) == 180 ? -180 : SampleLongitude(s); }

// The file name as XML text: escaped, without control characters.
QByteArray XmlName(const QString& path) {
  QString name = RecordingFileName(path);
  name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
  return name.toHtmlEscaped().toUtf8();
}

// Real fixes only: copies made for seconds without a fix repeat a time.
bool Drawn(const GpsSample& s) { return RealFix(s) && !SampleUtc(s).isEmpty(); }

}  // namespace

// Rounded to the micro-degrees the sample holds.
double SampleLatitude(const GpsSample& s) { return Rounded(FixLatitude(s), 1e6); }
double SampleLongitude(const GpsSample& s) { return Rounded(FixLongitude(s), 1e6); }
double SampleSpeedKmh(const GpsSample& s) { return Rounded(s.speedKnots * kKmhPerKnot, 1e3); }

QString SampleUtc(const GpsSample& s) {
  const QDate date = GpsDate(s.date);
  if (s.time == 0 || !date.isValid() || !GpsTimeInRange(s.time)) return {};
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(), date.month(), date.day(),
                           s.time / 10000, s.time / 100 % 100, s.time % 100);
}

QString ReadToolTrack(const QString& path, DrivingTrack& track) {
  const QString name = RecordingFileName(path).toLower();
  const int kind = name.contains(".mp4") ? KindMp4 : name.contains(".avi") ? KindAvi : 0;
  if (kind == 0) return "neither an MP4 nor an AVI file name";
  if (const QString reason = UnreadableReason(path); !reason.isEmpty()) return reason;
  if (kind == KindAvi) {
    SetProbeDiagnostics(stderr);
    const ProbeOutcome probe = ProbeRecording(KindAvi, path);
    track.videoFrames = probe.result;
    // The sidecar is read even when the probe refuses the AVI file itself;
    // without one the recording has no GPS data: an empty track, as the
    // viewer shows it. One that is there but cannot be read is bad input.
    const QString sidecar = SidecarPath(path);
    RecordingFile side;
    unsigned char magic[4];
    if (side.Open(sidecar)) {
      if (!side.ReadExact(0, magic, 4) || !std::equal(magic, magic + 4, "KESP"))
        return QString("its GPS sidecar %1 is none (it does not begin with KESP)").arg(DisplayPath(sidecar));
      track.sidecar = kSidecarFound;
    }
    QString problem;
    ReadSidecarTrack(track, path, &problem);
    if (!problem.isEmpty()) return QString("its GPS sidecar %1 cannot be read: %2").arg(DisplayPath(sidecar), problem);
    return {};
  }
  bool held = false;
  const int r = ReadMp4Track(track, path, &held);
  if (r == -1) return "an unfinished recording (no MP4 header); repair it first";
  if (r == 0) return held ? "in use by another program" : "cannot be opened or is no MP4 file";
  return {};
}

QByteArray TrackGpx(const std::vector<NamedTrack>& tracks) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"roavix-tool\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
      "  <trk>\n    <name>" +
      (tracks.empty() ? QByteArray() : XmlName(tracks.front().path)) + "</name>\n";
  for (const NamedTrack& t : tracks) {
    out += "    <trkseg>\n";
    for (const GpsSample& s : t.track.samples) {
      if (!Drawn(s)) continue;
      out += QString::asprintf(
                 "      <trkpt lat=\"%.6f\" lon=\"%.6f\"><time>%s</time><extensions><gpxtpx:TrackPointExtension>"
                 "<gpxtpx:speed>%.3f</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions></trkpt>\n",
                 SampleLatitude(s), MapLongitude(s), qPrintable(SampleUtc(s)),
                 s.speedKnots * kMetresPerSecondPerKnot)
                 .toUtf8();
    }
    out += "    </trkseg>\n";
  }
  out += "  </trk>\n</gpx>\n";
  return out;
}

// One placemark per recording: its route as a line (a point when it has a
// single fix) and the span of its fixes' times.
QByteArray TrackKml(const std::vector<NamedTrack>& tracks) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n  <Document>\n    <name>" +
      (tracks.empty() ? QByteArray() : XmlName(tracks.front().path)) + "</name>\n";
  for (const NamedTrack& t : tracks) {
    QByteArray coordinates;
    QString first, last;
    int fixes = 0;
    for (const GpsSample& s : t.track.samples) {
      if (!Drawn(s)) continue;
      if (fixes++) coordinates += ' ';
      coordinates += QString::asprintf("%.6f,%.6f", MapLongitude(s), SampleLatitude(s)).toUtf8();
      if (first.isEmpty()) first = SampleUtc(s);
      last = SampleUtc(s);
    }
    if (fixes == 0) continue;
    out += "    <Placemark>\n      <name>" + XmlName(t.path) + "</name>\n      <TimeSpan><begin>" +
           first.toUtf8() + "</begin><end>" + last.toUtf8() + "</end></TimeSpan>\n";
    out += fixes == 1 ? "      <Point><coordinates>" + coordinates + "</coordinates></Point>\n"
                      : "      <LineString><tessellate>1</tessellate><coordinates>" + coordinates +
                            "</coordinates></LineString>\n";
    out += "    </Placemark>\n";
  }
  out += "  </Document>\n</kml>\n";
  return out;
}

QByteArray TrackCsv(const std::vector<NamedTrack>& tracks, bool withFile) {
  QByteArray out = withFile ? "file," : "";
  out += "second,status,isRmc,mark,latHemisphere,lngHemisphere,latDegrees,latMicro,lngDegrees,lngMicro,"
         "speedKnots,time,date,valid,lat,lng,utc,speedKmh,speedMph\n";
  for (const NamedTrack& t : tracks) {
    // The name quoted as CSV text: a doubled quote inside, no line breaks.
    QString name = RecordingFileName(t.path);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    const QByteArray file = withFile ? "\"" + name.toUtf8().replace("\"", "\"\"") + "\"," : QByteArray();
    for (std::size_t k = 0; k < t.track.samples.size(); ++k) {
      const GpsSample& s = t.track.samples[k];
      const bool finite = std::isfinite(s.speedKnots);
      out += file;
      out += QString::asprintf("%zu,%s,%d,%d,%s,%s,%d,%d,%d,%d,%s,%d,%d,%d,%.6f,%.6f,%s,%s,%s\n", k,
                               qPrintable(CsvChar(s.status)), s.isRmc, s.mark, qPrintable(CsvChar(s.latHemisphere)),
                               qPrintable(CsvChar(s.lngHemisphere)), s.latDegrees, s.latMicro, s.lngDegrees,
                               s.lngMicro, finite ? qPrintable(QString::asprintf("%.3f", s.speedKnots)) : "",
                               s.time, s.date, ValidFix(s) ? 1 : 0, SampleLatitude(s), SampleLongitude(s),
                               qPrintable(SampleUtc(s)),
                               finite ? qPrintable(QString::asprintf("%.3f", SampleSpeedKmh(s))) : "",
                               finite ? qPrintable(QString::asprintf("%.3f", SpeedMph(s))) : "")
                 .toUtf8();
    }
  }
  return out;
}

QByteArray TrackJson(const NamedTrack& named) {
  const DrivingTrack& track = named.track;
  QJsonArray samples;
  for (const GpsSample& s : track.samples) {
    const QString utc = SampleUtc(s);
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
                               {"lat", SampleLatitude(s)},
                               {"lng", SampleLongitude(s)},
                               {"utc", utc.isEmpty() ? QJsonValue() : QJsonValue(utc)},
                               {"speedKmh", SampleSpeedKmh(s)}});
  }
  const QJsonObject out{{"path", named.path},
                        {"videoFrames", track.videoFrames},
                        {"sampleCount", track.sampleCount},
                        {"samples", samples}};
  return QJsonDocument(out).toJson(QJsonDocument::Indented);
}
