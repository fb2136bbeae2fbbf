// roavix-tool trips FOLDER [--gap S]: the trips of a folder's recordings
// (see recordings/trip_list.h), as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

#include "tool/tool_catalogue.h"
#include "tool/tool_command.h"

namespace {

double Rounded(double v, double scale) { return std::round(v * scale) / scale; }

int RunTrips(const QStringList& args) {
  QString folder;
  int gap = TripGapSetting();
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--gap") {
      if (i + 1 >= args.size() || !ParseTripGap(args[i + 1], &gap))
        return ToolUsageError("--gap needs whole seconds from 0 to 3600");
      ++i;
    } else if (args[i].startsWith("--")) {
      return ToolUsageError(QString("unknown option '%1'").arg(args[i]));
    } else if (folder.isEmpty()) {
      folder = args[i];
    } else {
      return ToolUsageError("give one FOLDER");
    }
  }
  if (folder.isEmpty()) return ToolUsageError(ToolUsage("trips"));
  FolderTrips found;
  if (const int error = LoadFolderTrips(folder, gap, found)) return error;

  QJsonArray trips;
  for (const Trip& t : found.trips) {
    QJsonArray recordings;
    for (int i : t.recordings) {
      const TripRecording& r = found.recordings[i];
      QJsonObject row{{"start", ToolTime(r.start)}, {"end", ToolTime(r.End())}};
      AddPathFields(row, r.path);
      recordings.append(row);
    }
    trips.append(QJsonObject{{"start", ToolTime(t.start)},
                             {"end", ToolTime(t.end)},
                             {"seconds", Rounded(t.start.msecsTo(t.end) / 1000.0, 1e3)},
                             {"recordings", recordings},
                             {"distanceMetres", Rounded(t.distanceMetres, 10)},
                             {"maxSpeedKmh", Rounded(t.maxSpeedKmh, 1e3)}});
  }
  // Unfinished recordings have no known length: each ends the trip before
  // it, and joins one once repaired.
  QJsonArray unfinished;
  for (const TripRecording& r : found.recordings) {
    if (!r.unfinished) continue;
    QJsonObject row{{"start", ToolTime(r.start)},
                    {"message", "an unfinished recording (no MP4 header); repair it first"}};
    AddPathFields(row, r.path);
    unfinished.append(row);
  }
  const QJsonObject out{
      {"gapSeconds", gap}, {"trips", trips}, {"unfinished", unfinished}, {"refused", found.refused}};
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return 0;
}

const ToolCommandRegistration registration(
    {"trips", "FOLDER [--gap S]",
     "the trips of a folder: recordings that follow each other within S seconds (Settings/tripGapSeconds, 10 by default), with "
     "their span, distance and top speed (JSON)",
     RunTrips});

}  // namespace
