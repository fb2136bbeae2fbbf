// roavix-tool track FILE...|--trip FOLDER T [--gap S] [--format
// json|gpx|kml|csv]: the GPS track of recordings after back-fill (see
// track_output.h). JSON and CSV take one recording; GPX and KML take
// several, or the trip of a folder that holds the moment T, as one track
// with a segment (KML: a placemark) per recording.
#include <QString>
#include <cstdio>

#include "platform/native_path.h"
#include "tool/tool_catalogue.h"
#include "tool/tool_command.h"
#include "tool/track_output.h"

namespace {

int RunTrack(const QStringList& args) {
  QStringList paths;
  QString format = "json";
  TripChoice trip;
  for (int i = 0; i < args.size(); ++i) {
    if (const int taken = TakeTripOption(args, i, trip)) {
      if (taken < 0) return 2;
    } else if (args[i] == "--format") {
      if (i + 1 >= args.size()) return ToolUsageError("--format needs json, gpx, kml or csv");
      format = args[++i];
      if (format != "json" && format != "gpx" && format != "kml" && format != "csv")
        return ToolUsageError(QString("--format '%1' is not json, gpx, kml or csv").arg(format));
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else {
      paths << args[i];
    }
  }
  if (trip.given == !paths.isEmpty()) return ToolUsageError(ToolUsage("track"));
  if ((paths.size() > 1 || trip.given) && (format == "json" || format == "csv"))
    return ToolUsageError(QString("--format %1 takes one FILE (gpx and kml take several, or a trip)").arg(format));

  std::vector<NamedTrack> tracks;
  if (trip.given) {
    std::vector<TripRecording> recordings;
    QDateTime at;
    if (const int error = LoadChosenTrip(trip, recordings, at)) return error;
    for (const TripRecording& r : recordings) tracks.push_back({r.path, r.track});
  }
  for (const QString& path : paths) {
    NamedTrack t{path, {}};
    if (const QString reason = ReadToolTrack(path, t.track); !reason.isEmpty())
      return ToolUsageError(QString("%1: %2").arg(DisplayPath(path), reason));
    tracks.push_back(std::move(t));
  }
  const QByteArray out = format == "gpx"   ? TrackGpx(tracks)
                         : format == "kml" ? TrackKml(tracks)
                         : format == "csv" ? TrackCsv(tracks, false)
                                           : TrackJson(tracks.front());
  std::fwrite(out.constData(), 1, out.size(), stdout);
  return 0;
}

const ToolCommandRegistration registration(
    {"track", "FILE...|--trip FOLDER T [--gap S] [--format json|gpx|kml|csv]",
     "the GPS samples of a recording after back-fill (JSON or CSV; GPX 1.1 or KML 2.2 of the fixes of "
     "one or more recordings, or of the trip that holds the moment T)",
     RunTrack});

}  // namespace
