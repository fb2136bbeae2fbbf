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
  QString format = "json", folder, when;
  int gap = kTripGapSeconds;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--trip") {
      if (i + 2 >= args.size()) return ToolUsageError("--trip needs a FOLDER and a moment T");
      folder = args[++i];
      when = args[++i];
    } else if (args[i] == "--gap") {
      if (i + 1 >= args.size() || !ParseTripGap(args[i + 1], &gap))
        return ToolUsageError("--gap needs whole seconds from 0 to 3600");
      ++i;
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
  if (folder.isEmpty() == paths.isEmpty()) return ToolUsageError(ToolUsage("track"));
  if ((paths.size() > 1 || !folder.isEmpty()) && (format == "json" || format == "csv"))
    return ToolUsageError(QString("--format %1 takes one FILE (gpx and kml take several, or a trip)").arg(format));

  std::vector<NamedTrack> tracks;
  if (!folder.isEmpty()) {
    const QDateTime at = ParseToolTime(when);
    if (!at.isValid()) return ToolUsageError(QString("'%1' is no moment yyyy-mm-ddThh:mm:ss").arg(when));
    FolderTrips found;
    if (const int error = LoadFolderTrips(folder, gap, found)) return error;
    const int t = TripAt(found, at);
    if (t < 0) return ToolUsageError(QString("%1: no trip holds %2").arg(DisplayPath(folder), when));
    for (int i : found.trips[std::size_t(t)].recordings)
      tracks.push_back({found.recordings[std::size_t(i)].path, found.recordings[std::size_t(i)].track});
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
