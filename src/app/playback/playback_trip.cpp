// Playing a trip: the recordings of consecutive rows that follow each other
// play as one drive. The progress slider, the play time and the map's route
// cover the whole trip; in the last second of a recording the next one is
// opened ahead, and the player goes on to it without a gap; a seek to
// another recording of the trip opens that one at the right second.
#include <algorithm>

#include "app/playback/player.h"
#include "app/playback/playback_controller.h"
#include "platform/native_path.h"
#include "recordings/data_dir.h"
#include "recordings/map/map_page.h"
#include "recordings/map/map_texts.h"
#include "recordings/recording_list.h"

namespace {

// The player's folder (with its separator) and the name's own bytes.
struct PlayerPath {
  QString folder;
  QByteArray name;
};
PlayerPath SplitForPlayer(const QString& path) {
  const QString full = AbsoluteCleanPath(path);
  const int slash = full.lastIndexOf('/');
  return {full.left(slash + 1), NativePath(full.mid(slash + 1))};
}

}  // namespace

void PlaybackController::TakeTrip(int row, TripPlan kept, bool routeOnMap) {
  // The trip of the recording before is kept while its rows are still the
  // list's, in the same places.
  const int index = kept.IndexOf(currentKey);
  bool same = index >= 0;
  for (int i = 0; same && i < int(kept.keys.size()); ++i) same = list.RowKey(row - index + i) == kept.keys[i];
  trip = same ? std::move(kept) : TripAroundRow(list, catalogue, row, tripGapSeconds);
  tripIndex = trip.Active() ? trip.IndexOf(currentKey) : -1;
  tripRouteText.clear();
  tripMarkerText.clear();
  tripSpeedsScript.clear();
  aheadTried = -1;
  if (tripIndex < 0) {
    trip = {};
    const int frames = catalogue.GetVideoFrameCount(currentKey);
    if (frames > 0 && frames != progressMax) SetProgressRange(frames);
    return;
  }
  const std::int64_t steps = trip.totalUs * kTripStepsPerSecond / 1000000;
  const int range = static_cast<int>(std::clamp<std::int64_t>(steps, 1, kMaxProgressSteps));
  if (range != progressMax) SetProgressRange(range);
  SetProgress(ProgressAt(0));
  if (!trip.route.empty()) {
    tripRouteText = ::RouteText(trip.route);
    tripMarkerText = ::MarkerText(trip.route);
    RouteSpeeds speeds;
    for (int i = 0; i < int(trip.keys.size()); ++i) {
      int count = 0;
      const GpsSample* track = trip.Samples(i, &count);
      AddRouteSpeeds(track, count, catalogue.Entry(trip.keys[i]), trip.startUs[i], speeds);
    }
    tripSpeedsScript = RouteSpeedsScript(speeds.speeds, speeds.times);
  }
  UseTripRoute(same && routeOnMap);
}

bool PlaybackController::TripRouteOnMap() const {
  // With a track open, a route handed over leaves the map state at 0; without
  // one, 0 says nothing was handed over.
  return tripIndex >= 0 && !trip.route.empty() && samples && sampleCount > 0 && mapState == 0;
}

void PlaybackController::UseTripRoute(bool routeSent) {
  if (tripIndex < 0) return;
  map.SetTrackLength(static_cast<int>(trip.route.size()));
  if (trip.route.empty()) return;
  routeText = tripRouteText;
  markerText = tripMarkerText;
  routeSpeedsScript = tripSpeedsScript;
  // The whole trip's route is on the map already: only the marker moves on.
  if (routeSent) mapState = 0;
}

std::int64_t PlaybackController::TripUs(std::int64_t positionUs) const {
  if (tripIndex < 0) return positionUs;
  const std::int64_t within = std::clamp<std::int64_t>(positionUs, 0, trip.durationUs[tripIndex]);
  return trip.startUs[tripIndex] + within;
}

int PlaybackController::ProgressAt(std::int64_t positionUs) const {
  const std::int64_t total = tripIndex >= 0 ? trip.totalUs : player.DurationUs();
  if (total <= 0) return 0;
  return static_cast<int>(double(TripUs(positionUs)) / double(total) * progressMax);
}

void PlaybackController::OpenAhead(std::int64_t positionUs) {
  if (tripIndex < 0 || tripIndex + 1 >= int(trip.keys.size()) || player.HasNext() || aheadTried == tripIndex)
    return;
  // A tick may come up to a period late; faster playing leaves less time.
  const bool slower = rateStep < kNormalRateStep;
  const int factor = slower ? 1 : rateStep - kNormalRateStep + 1;
  const std::int64_t ahead = (kOpenAheadUs + kTickPeriodMs * 1000) * factor;
  if (trip.durationUs[tripIndex] - positionUs > ahead) return;
  aheadTried = tripIndex;
  // The list must still have the next recording of the trip as its next row.
  const QString next = trip.keys[tripIndex + 1];
  if (list.RowKey(currentIndex + 1) != next) return;
  const QString path = catalogue.GetRecordingPath(next);
  if (path.isEmpty()) return;
  // When it cannot be opened ahead, the end of this one opens it as any
  // next row, and says why it cannot be played.
  const PlayerPath at = SplitForPlayer(path);
  player.OpenNext(at.folder, at.name);
}

void PlaybackController::FollowTakeOver() {
  if (!player.Advance()) return;
  const QString previous = currentKey;
  if (tripIndex < 0 || tripIndex + 1 >= int(trip.keys.size())) return;
  const bool routeSent = TripRouteOnMap();
  ++tripIndex;
  currentKey = trip.keys[tripIndex];
  currentIndex = list.FindRow(currentKey);
  if (currentIndex >= 0) SelectPlayingRow(currentIndex);
  catalogue.FreeTrack(previous);
  currentEntry = catalogue.LoadTrack(currentKey);
  LoadSamples(currentKey);
  UseTripRoute(routeSent);
  endSeen = 0;
  captionSecond = -1;
  keySeekUs = -1;
  keySeekWaiting = false;
  ShowPlayTime(0);
  list.Repaint();
}

void PlaybackController::SeekToTripSample(int index) {
  // One sample a second in each recording's track.
  int recording = 0;
  while (recording + 1 < int(trip.keys.size()) && index >= trip.routeStart[recording + 1]) ++recording;
  SeekOnTrip(trip.startUs[recording] + std::int64_t(index - trip.routeStart[recording]) * 1000000);
}

void PlaybackController::SeekOnTrip(std::int64_t tripUs) {
  const int index = trip.IndexAt(tripUs);
  const std::int64_t within = tripUs - trip.startUs[index];
  const double fraction = trip.durationUs[index] > 0 ? double(within) / double(trip.durationUs[index]) : 0.0;
  if (index != tripIndex) {
    const int row = list.FindRow(trip.keys[index]);
    if (row < 0) return;
    // The other recording plays from there as this one did: paused or at
    // its speed.
    const bool paused = pausedFlag != 0;
    const int rate = rateStep;
    if (!OpenRecording(row)) return;
    if (rate != kNormalRateStep) SetSpeedStep(rate, true);
    if (paused) Pause();
  }
  player.SeekFraction(fraction);
  keySeekUs = -1;
  keySeekWaiting = false;
  SetProgress(ProgressAt(within));
  ShowPlayTime(within);
  tickHold = kTickHoldAfterSeek;
}
