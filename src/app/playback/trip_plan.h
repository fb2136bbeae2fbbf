#pragma once
// The trip being played: the recordings of consecutive list rows that follow
// each other (the next starts within the gap of the previous one's end), in
// the list's order, laid end to end as one time line: the progress slider,
// the play time and the map's route cover them all. Widget-free.
#include <QString>
#include <cstdint>
#include <vector>

#include "recordings/recording_types.h"

class DataDirStruct;
class RecordingList;

struct TripPlan {
  std::vector<QString> keys;            // catalogue keys, in playing order
  std::vector<std::int64_t> startUs;    // where each begins on the trip's time line
  std::vector<std::int64_t> durationUs;  // each one's length (its header's)
  std::int64_t totalUs = 0;
  std::vector<GpsSample> route;  // every recording's GPS samples, one after the other
  std::vector<int> routeStart;   // where each recording's samples begin in route

  // A trip of one recording is none: that plays as it always does.
  bool Active() const { return keys.size() > 1; }
  // -1 when the key is not one of the trip's.
  int IndexOf(const QString& key) const;
  // The recording that plays at tripUs (the last one from its end on).
  int IndexAt(std::int64_t tripUs) const;
  // The samples of recording `index` and their count.
  const GpsSample* Samples(int index, int* count) const;
};

// The trip of the list's row: the rows before and after it whose recordings
// follow each other within gapSeconds. An unfinished recording, a row that
// is no recording of the catalogue and a recording without a length end it.
// The GPS tracks are read from the files (the catalogue's entries are left
// as they are).
TripPlan TripAroundRow(const RecordingList& list, const DataDirStruct& catalogue, int row, int gapSeconds);
