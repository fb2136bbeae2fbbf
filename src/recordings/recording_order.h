#pragma once
// The orders in which the list shows the catalogue's recordings.
#include <vector>

#include "recordings/recording_types.h"

// Ascending recording time as the names give it: month, day, hour, minute
// and second, the year where both names carry one (AVI names do, MP4 names
// do not), then the name and the whole path for ties. A total order even
// when both kinds are mixed: each kind is ordered by its own full time, and
// the two sequences are merged by what both carry.
void SortByRecordingTime(std::vector<const RecordingEntry*>& entries);
// Ascending file name (as listed), the whole path for ties.
void SortByName(std::vector<const RecordingEntry*>& entries);
