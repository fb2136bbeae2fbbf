#include "app/playback/trip_plan.h"

#include <algorithm>

#include "recordings/data_dir.h"
#include "recordings/gps_track.h"
#include "recordings/recording_list.h"
#include "recordings/trip_list.h"

namespace {

// A recording that can be part of a trip: listed, finished and of a known
// length. Its track is read from the file when the catalogue has none (as
// playing it would, without the catalogue's messages).
bool Member(const RecordingEntry* entry, TripRecording* out) {
  if (!entry) return false;
  RecordingEntry read = *entry;
  if (read.track.samples.empty()) {
    if (read.kind == KindAvi) ReadSidecarTrack(read.track, read.path);
    if (read.track.samples.empty() && read.track.sidecar != kSidecarFound) ReadMp4Track(read.track, read.path);
  }
  *out = TripRecordingOf(read);
  return !out->unfinished && out->durationMs > 0 && out->start.isValid();
}

}  // namespace

int TripPlan::IndexOf(const QString& key) const {
  const auto it = std::find(keys.begin(), keys.end(), key);
  return it == keys.end() ? -1 : int(it - keys.begin());
}

const GpsSample* TripPlan::Samples(int index, int* count) const {
  *count = 0;
  if (index < 0 || index >= int(keys.size())) return nullptr;
  const int end = index + 1 < int(keys.size()) ? routeStart[index + 1] : int(route.size());
  *count = end - routeStart[index];
  return *count > 0 ? route.data() + routeStart[index] : nullptr;
}

int TripPlan::IndexAt(std::int64_t tripUs) const {
  int index = 0;
  while (index + 1 < int(keys.size()) && tripUs >= startUs[index + 1]) ++index;
  return index;
}

TripPlan TripAroundRow(const RecordingList& list, const DataDirStruct& catalogue, int row, int gapSeconds) {
  TripPlan plan;
  TripRecording at;
  if (row < 0 || row >= list.RowCount() || !Member(catalogue.Entry(list.RowKey(row)), &at)) return plan;
  // Back while the row before ends within the gap before this one starts,
  // then on while the next starts within the gap of the previous one's end.
  int first = row;
  for (TripRecording later = at, earlier; first > 0; --first, later = earlier) {
    if (!Member(catalogue.Entry(list.RowKey(first - 1)), &earlier)) break;
    if (earlier.start > later.start || later.start > earlier.End().addSecs(gapSeconds)) break;
  }
  int last = row;
  for (TripRecording earlier = at, later; last + 1 < list.RowCount(); ++last, earlier = later) {
    if (!Member(catalogue.Entry(list.RowKey(last + 1)), &later)) break;
    if (later.start < earlier.start || later.start > earlier.End().addSecs(gapSeconds)) break;
  }
  if (first == last) return plan;
  for (int r = first; r <= last; ++r) {
    TripRecording span;
    Member(catalogue.Entry(list.RowKey(r)), &span);
    plan.keys.push_back(list.RowKey(r));
    plan.startUs.push_back(plan.totalUs);
    plan.durationUs.push_back(span.durationMs * 1000);
    plan.totalUs += span.durationMs * 1000;
    plan.routeStart.push_back(int(plan.route.size()));
    plan.route.insert(plan.route.end(), span.track.samples.begin(), span.track.samples.end());
  }
  return plan;
}
