// roavix-tool bundle FILE... OUTDIR | --trip FOLDER T OUTDIR [--gap S]: an
// evidence bundle of recordings (given, or the trip of a folder that holds
// the moment T): the recordings copied byte for byte (with an AVI
// recording's GPS sidecar) under recordings/, their GPS track as track.gpx,
// track.kml and track.csv, bundle.json (what the bundle holds, the moment
// and the place and speed at it, recordings that were repaired), with a
// moment the one-page incident.pdf (see incident_sheet.h; the route on the
// viewer's map tiles, incident_map.h), and SHA256SUMS,
// which `sha256sum -c SHA256SUMS` run in OUTDIR verifies. The sheet needs
// the decoder: bundle is one of roavix-tool-full's commands.
//
// OUTDIR must not exist: it is made here, and every file is made inside it
// with exclusive creation relative to it, never following a link, so that
// nothing is written outside it and nothing there is overwritten. A bundle
// that fails part of the way, or is cancelled (SIGINT, SIGTERM), is removed
// again.
//
// With --clip FROM TO the bundle holds, in place of the recordings, their
// clip (bundle_clip.h) and the track of its seconds; its sheet says what
// the clip spans and how it was made. Its moment is T of --trip, or else
// the clip's first picture.
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/native_path.h"
#include "platform/regular_file.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "recordings/repair/repair_files.h"
#include "tool/bundle_clip.h"
#include "tool/bundle_folder.h"
#include "tool/export_sources.h"
#include "tool/incident_map.h"
#include "tool/incident_sheet.h"
#include "tool/tool_catalogue.h"
#include "tool/tool_command.h"
#include "tool/track_output.h"

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;

QString ErrorText(int error) { return BundleErrorText(error); }

// Copies a recording (or its sidecar) into the bundle, hashing what it
// reads; empty, or why not.
QString CopyInto(BundleFolder& bundle, const QString& from, const QByteArray& name) {
  RegularFile source = RegularFile::Open(from);
  if (!source.IsOpen()) return source.Error();
  const int fd = bundle.Create(name);
  if (fd < 0) return ErrorText(errno);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::vector<char> block(kCopyBlock);
  QString error;
  for (;;) {
    const ssize_t n = ::read(source.Fd(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrorText(errno);
      break;
    }
    if (n == 0) break;
    if (exportCancelled) {
      error = "cancelled";
      break;
    }
    hash.addData(QByteArrayView(block.data(), n));
    if (error = BundleFolder::WriteAll(fd, block.data(), std::size_t(n)); !error.isEmpty()) break;
  }
  const QString closed = BundleFolder::Close(fd);
  bundle.SetHash(hash.result().toHex());
  return !error.isEmpty() ? error : closed;
}

struct Chosen {
  QString path;
  DrivingTrack track;
  QDateTime start;  // invalid when not known
};

// The sample of a recording's second `seconds` into it, at the moment time.
QJsonObject MomentIn(const Chosen& c, double seconds, const QString& time) {
  QJsonObject moment{{"time", time}};
  const qint64 second = qint64(seconds);
  if (seconds < 0 || second >= qint64(c.track.samples.size())) return moment;
  const GpsSample& s = c.track.samples[std::size_t(second)];
  moment["recording"] = RecordingFileName(c.path);
  moment["second"] = second;
  moment["at"] = seconds;
  // A second without a fix of its own holds its neighbour's copy: said so.
  if (s.ValidPosition() && SampleInRange(s)) {
    moment["filled"] = s.mark != 0;
    moment["lat"] = SampleLatitude(s);
    moment["lng"] = SampleLongitude(s);
    moment["speedKmh"] = SampleSpeedKmh(s);
    const QString utc = SampleUtc(s);
    moment["utc"] = utc.isEmpty() ? QJsonValue() : QJsonValue(utc);
  }
  return moment;
}

// The sample of the moment: the recording that holds it and its second.
QJsonValue Moment(const std::vector<Chosen>& chosen, const QDateTime& at) {
  if (!at.isValid()) return QJsonValue();
  for (const Chosen& c : chosen) {
    if (!c.start.isValid() || at < c.start) continue;
    const QJsonObject moment = MomentIn(c, c.start.msecsTo(at) / 1000.0, ToolTime(at));
    if (moment.contains("recording")) return moment;
  }
  return QJsonObject{{"time", ToolTime(at)}};
}

// The moment of a clip of recordings given by name: its first picture.
QJsonValue ClipStartMoment(const std::vector<Chosen>& chosen, const std::vector<ExportSource>& sources,
                           std::int64_t startUs) {
  for (std::size_t k = 0; k < sources.size(); ++k) {
    if (startUs >= sources[k].offsetUs + sources[k].durationUs && k + 1 < sources.size()) continue;
    const double seconds = (startUs - sources[k].offsetUs) / 1e6;
    return MomentIn(chosen[k], seconds,
                    QString("the clip's start, %1 s into %2").arg(seconds, 0, 'f', 3).arg(RecordingFileName(chosen[k].path)));
  }
  return QJsonValue();
}

// The incident sheet of the moment: its picture, the route of every
// recording, and the files written so far with their hashes.
IncidentSheet SheetOf(const QJsonObject& moment, const std::vector<Chosen>& chosen, const QJsonArray& recordings,
                      const QByteArray& manifest) {
  IncidentSheet sheet;
  sheet.moment = moment["time"].toString();
  sheet.utc = moment["utc"].toString();
  sheet.recording = moment["recording"].toString();
  sheet.second = moment["second"].toInt();
  sheet.hasPlace = moment.contains("lat");
  sheet.lat = moment["lat"].toDouble();
  sheet.lng = moment["lng"].toDouble();
  sheet.speedKmh = moment["speedKmh"].toDouble();
  sheet.tileTemplate = SheetTileTemplate();
  if (moment["filled"].toBool()) sheet.notes << "No fix of its own at this second: the position is its neighbour's.";
  for (const Chosen& c : chosen) {
    for (const GpsSample& s : c.track.samples)
      if (RealFix(s)) sheet.route.push_back({SampleLatitude(s), SampleLongitude(s)});
    if (RecordingFileName(c.path) == sheet.recording)
      sheet.picture = PictureAt(c.path, moment["at"].toDouble(), &sheet.pictureError);
  }
  if (sheet.recording.isEmpty()) sheet.pictureError = "no recording holds the moment";
  for (const auto& r : recordings) {
    if (!r.toObject()["repaired"].toBool()) continue;
    const QString file = r.toObject()["file"].toString(r.toObject()["name"].toString());
    sheet.notes << QString("%1 was repaired by this program (its damaged original is kept beside it as "
                           "original_%2); the %3 is the repaired recording.")
                       .arg(file, QFileInfo(file).fileName(), r.toObject().contains("file") ? "copy" : "clip's source");
  }
  for (const QByteArray& l : manifest.split('\n'))
    if (!l.isEmpty()) sheet.files << QString::fromUtf8(l);
  return sheet;
}

int RunBundle(const QStringList& args) {
  QStringList positional;
  TripChoice trip;
  BundleClipChoice clip;
  for (int i = 0; i < args.size(); ++i) {
    if (const int taken = TakeTripOption(args, i, trip)) {
      if (taken < 0) return 2;
    } else if (const int taken = TakeClipOption(args, i, clip)) {
      if (taken < 0) return 2;
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else {
      positional << args[i];
    }
  }
  if (positional.isEmpty() || (trip.given ? positional.size() != 1 : positional.size() < 2))
    return ToolUsageError(ToolUsage("bundle"));
  const QString outDir = positional.takeLast();

  std::vector<Chosen> chosen;
  QDateTime at;
  if (trip.given) {
    std::vector<TripRecording> recordings;
    if (const int error = LoadChosenTrip(trip, recordings, at)) return error;
    for (const TripRecording& r : recordings) chosen.push_back({r.path, r.track, r.start});
  } else {
    for (const QString& path : positional) {
      Chosen c{path, {}, {}};
      if (const QString reason = ReadToolTrack(path, c.track); !reason.isEmpty())
        return ToolUsageError(QString("%1: %2").arg(DisplayPath(path), reason));
      chosen.push_back(std::move(c));
    }
  }

  std::vector<ExportSource> sources;
  if (clip.given || clip.burn || clip.defog >= 0) {
    QStringList paths;
    for (const Chosen& c : chosen) paths << c.path;
    if (const int error = OpenClipSources(paths, clip, sources)) return error;
  }

  WatchExportCancel();
  BundleFolder bundle;
  if (const QString error = bundle.Make(outDir); !error.isEmpty())
    return ToolUsageError(QString("%1: %2").arg(DisplayPath(outDir), error));
  auto fail = [&](const QString& what, const QString& error) {
    std::fprintf(stderr, "roavix-tool: %s: %s; the bundle is removed\n", qPrintable(what), qPrintable(error));
    return 1;
  };
  QJsonArray recordings;
  std::vector<NamedTrack> tracks;
  ClipSpan span;
  if (clip.given) {
    if (const QString error = WriteBundleClip(bundle, sources, clip, &span); !error.isEmpty())
      return fail(kBundleClipFile, error);
    tracks = ClipTracks(sources, span.startUs, span.endUs);
    for (const Chosen& c : chosen) {
      QJsonObject row{{"name", RecordingFileName(c.path)},
                      {"repaired", QFileInfo::exists(QString::fromStdString(
                                       RepairBackupPath(NativePath(c.path).toStdString()).string()))}};
      AddPathFields(row, c.path);
      if (c.start.isValid()) row["start"] = ToolTime(c.start);
      recordings.append(row);
    }
  } else if (const QString error = bundle.MakeFolder("recordings"); !error.isEmpty()) {
    return fail("recordings/", error);
  }
  for (std::size_t k = 0; k < chosen.size() && !clip.given; ++k) {
    const Chosen& c = chosen[k];
    // Recordings of the same name from two folders go to numbered folders.
    QByteArray into = "recordings/";
    const QByteArray name = NativePath(RecordingFileName(c.path));
    for (std::size_t j = 0; j < k; ++j) {
      if (NativePath(RecordingFileName(chosen[j].path)) != name) continue;
      into = "recordings/" + QByteArray::number(qulonglong(k + 1));
      if (!bundle.HasFolder(into))
        if (const QString error = bundle.MakeFolder(into); !error.isEmpty()) return fail(into, error);
      into += '/';
      break;
    }
    std::fprintf(stderr, "copying %s (%zu of %zu)\n", qPrintable(DisplayPath(c.path)), k + 1, chosen.size());
    if (const QString error = CopyInto(bundle, c.path, into + name); !error.isEmpty())
      return fail(DisplayPath(c.path), error);
    QJsonObject row{{"file", QString::fromUtf8(into + name)},
                    {"repaired", QFileInfo::exists(QString::fromStdString(
                                     RepairBackupPath(NativePath(c.path).toStdString()).string()))}};
    AddPathFields(row, c.path);
    if (c.start.isValid()) row["start"] = ToolTime(c.start);
    const QString sidecar = SidecarPath(c.path);
    if (RecordingFileName(c.path).toLower().endsWith(".avi") && UnreadableReason(sidecar).isEmpty()) {
      const QByteArray sideName = into + NativePath(RecordingFileName(sidecar));
      if (const QString error = CopyInto(bundle, sidecar, sideName); !error.isEmpty())
        return fail(DisplayPath(sidecar), error);
      row["sidecar"] = QString::fromUtf8(sideName);
    }
    recordings.append(row);
    tracks.push_back({c.path, c.track});
  }
  const struct { const char* name; QByteArray bytes; } outputs[] = {
      {"track.gpx", TrackGpx(tracks)},
      {"track.kml", TrackKml(tracks)},
      {"track.csv", TrackCsv(tracks, true)},
  };
  for (const auto& o : outputs)
    if (const QString error = bundle.Write(o.name, o.bytes); !error.isEmpty()) return fail(o.name, error);
  const QJsonValue moment = clip.given && !at.isValid() ? ClipStartMoment(chosen, sources, span.startUs)
                                                         : Moment(chosen, at);
  QJsonObject summary{{"made", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                      {"recordings", recordings},
                      {"moment", moment},
                      {"manifest", "SHA256SUMS"}};
  if (clip.given) summary["clip"] = ClipSummary(sources, clip, span);
  if (exportCancelled) return fail(DisplayPath(outDir), "cancelled");
  if (moment.isObject()) {
    IncidentSheet sheet = SheetOf(moment.toObject(), chosen, recordings, bundle.Manifest());
    if (clip.given) sheet.notes.prepend(ClipNote(summary["clip"].toObject()));
    if (const QString error = bundle.Write("incident.pdf", IncidentSheetPdf(sheet)); !error.isEmpty())
      return fail("incident.pdf", error);
    summary["sheet"] = "incident.pdf";
  }
  if (const QString error = bundle.Write("bundle.json", QJsonDocument(summary).toJson(QJsonDocument::Indented));
      !error.isEmpty())
    return fail("bundle.json", error);
  if (const QString error = bundle.Write("SHA256SUMS", bundle.Manifest(), false); !error.isEmpty())
    return fail("SHA256SUMS", error);
  if (exportCancelled) return fail(DisplayPath(outDir), "cancelled");
  bundle.Keep();
  std::printf("%s\n", qPrintable(DisplayPath(outDir)));
  return 0;
}

const ToolCommandRegistration registration(
    {"bundle", "FILE... OUTDIR | --trip FOLDER T OUTDIR [--gap S] [--clip FROM TO [--burn] [--defog N]]",
     "an evidence bundle in the new folder OUTDIR: the recordings (given, or the trip that holds the moment T) "
     "copied byte for byte, or with --clip only their clip from FROM to TO (seconds on their timeline, as "
     "export makes it), their track as GPX, KML and CSV, and a SHA-256 manifest",
     RunBundle});

}  // namespace
