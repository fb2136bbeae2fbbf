#include "recordings/list_panel/list_trips.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "recordings/data_dir.h"
#include "recordings/gps_track.h"
#include "recordings/recording_list.h"
#include "skin/local_strings.h"

namespace {

constexpr int kTripHeadingString = 322, kTripTipString = 323, kUnfinishedHeadingString = 324;
constexpr double kMetresPerMile = 1609.344, kKmhPerMph = 1.609344;

// Short trips in metres (to 10 m) or hundredths of a mile, longer ones to
// a tenth, from 10 on whole.
QString Distance(double metres, bool miles) {
  if (!miles && metres < 1000) return QString::number(std::round(metres / 10) * 10, 'f', 0) + " m";
  const double v = miles ? metres / kMetresPerMile : metres / 1000;
  return QString::number(v, 'f', v < 1 ? 2 : v < 10 ? 1 : 0) + (miles ? " mi" : " km");
}

QString Speed(double kmh, bool miles) {
  return QString::number(miles ? kmh / kKmhPerMph : kmh, 'f', 0) + (miles ? " mph" : " km/h");
}

QString Span(const QDateTime& start, const QDateTime& end) {
  const QString from = start.toString("MM-dd HH:mm:ss");
  return from + " \u2013 " + end.toString(start.date() == end.date() ? "HH:mm:ss" : "MM-dd HH:mm:ss");
}

}  // namespace

const TripRecording& ListTrips::Read(const DataDirStruct& catalogue, const QString& key) {
  const RecordingEntry* entry = catalogue.Entry(key);
  const QFileInfo file(entry ? entry->path : QString());
  Known& k = known[key];
  if (k.size == file.size() && k.modified == file.lastModified() && !k.recording.path.isEmpty()) return k.recording;
  k.size = file.size();
  k.modified = file.lastModified();
  RecordingEntry read = entry ? *entry : RecordingEntry{};
  // The track is read here without the catalogue's messages: the list tells
  // nothing; playing the recording does.
  read.track = DrivingTrack{};
  if (read.kind == KindAvi) ReadSidecarTrack(read.track, read.path);
  else if (read.kind == KindMp4) ReadMp4Track(read.track, read.path);
  k.recording = TripRecordingOf(read);
  return k.recording;
}

std::vector<ListTrip> ListTrips::Group(const RecordingList& rows, const DataDirStruct& catalogue, int gapSeconds) {
  std::vector<TripRecording> recordings;
  std::map<QString, Known> kept;
  for (int r = 0; r < rows.RowCount(); ++r) {
    const QString key = rows.RowKey(r);
    recordings.push_back(Read(catalogue, key));
    kept[key] = known[key];
  }
  // Rows that left the list leave the cache.
  known.swap(kept);

  std::vector<ListTrip> out;
  for (const Trip& t : GroupTrips(recordings, gapSeconds)) {
    ListTrip trip;
    trip.trip = t;
    trip.rows = t.recordings;
    for (int i : t.recordings) trip.recordings.push_back(recordings[std::size_t(i)]);
    out.push_back(std::move(trip));
  }
  for (int r = 0; r < int(recordings.size()); ++r) {
    if (!recordings[std::size_t(r)].unfinished) continue;
    ListTrip alone;
    alone.unfinished = true;
    alone.rows = {r};
    alone.recordings = {recordings[std::size_t(r)]};
    alone.trip.start = alone.trip.end = recordings[std::size_t(r)].start;
    out.push_back(std::move(alone));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ListTrip& a, const ListTrip& b) { return a.trip.start < b.trip.start; });
  return out;
}

ListTrip ListTrips::TripOfRow(const RecordingList& rows, const DataDirStruct& catalogue, int gapSeconds, int row) {
  for (ListTrip& t : Group(rows, catalogue, gapSeconds))
    if (std::find(t.rows.begin(), t.rows.end(), row) != t.rows.end()) return t;
  return {};
}

QString TripHeadingText(const ListTrip& trip, std::uint16_t language, bool miles) {
  if (trip.unfinished) return LoadLocalString(kUnfinishedHeadingString, language);
  return LoadLocalString(kTripHeadingString, language)
      .arg(Span(trip.trip.start, trip.trip.end), Distance(trip.trip.distanceMetres, miles),
           Speed(trip.trip.maxSpeedKmh, miles));
}

std::vector<ListHeading> TripHeadings(const std::vector<ListTrip>& trips, std::uint16_t language, bool miles) {
  // The trip of each row, then a heading wherever the trip changes from the
  // row above: a trip whose rows the list's order keeps apart gets one
  // heading over each run.
  int rowCount = 0;
  for (const ListTrip& t : trips)
    for (int r : t.rows) rowCount = std::max(rowCount, r + 1);
  std::vector<int> tripOf(std::size_t(rowCount), -1);
  for (std::size_t t = 0; t < trips.size(); ++t)
    for (int r : trips[t].rows) tripOf[std::size_t(r)] = int(t);
  std::vector<ListHeading> out;
  for (int r = 0; r < rowCount; ++r) {
    const int t = tripOf[std::size_t(r)];
    if (t < 0 || (r > 0 && tripOf[std::size_t(r - 1)] == t)) continue;
    const ListTrip& trip = trips[std::size_t(t)];
    QStringList names;
    for (const TripRecording& rec : trip.recordings) names << QFileInfo(rec.path).fileName();
    out.push_back({r, TripHeadingText(trip, language, miles),
                   LoadLocalString(kTripTipString, language).arg(trip.rows.size()) + "\n" + names.join('\n')});
  }
  return out;
}
