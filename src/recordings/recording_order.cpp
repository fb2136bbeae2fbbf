#include "recordings/recording_order.h"

#include <algorithm>
#include <tuple>

namespace {

auto TimeOfYear(const RecordingEntry& e) { return std::tie(e.month, e.day, e.hour, e.minute, e.second); }

bool NameBefore(const RecordingEntry* a, const RecordingEntry* b) {
  return std::tie(a->name, a->key) < std::tie(b->name, b->key);
}
// Without the year: the order both kinds can be compared in.
bool TimeOfYearBefore(const RecordingEntry* a, const RecordingEntry* b) {
  if (TimeOfYear(*a) != TimeOfYear(*b)) return TimeOfYear(*a) < TimeOfYear(*b);
  return NameBefore(a, b);
}
bool FullTimeBefore(const RecordingEntry* a, const RecordingEntry* b) {
  if (a->year != b->year) return a->year < b->year;
  return TimeOfYearBefore(a, b);
}

}  // namespace

void SortByRecordingTime(std::vector<const RecordingEntry*>& entries) {
  std::vector<const RecordingEntry*> withYear, withoutYear;
  for (const RecordingEntry* e : entries) (e->kind == KindAvi ? withYear : withoutYear).push_back(e);
  std::sort(withYear.begin(), withYear.end(), FullTimeBefore);
  std::sort(withoutYear.begin(), withoutYear.end(), TimeOfYearBefore);
  // A plain two-way merge: the year-ordered run need not be ordered by time
  // of year, so std::merge's precondition would not hold.
  entries.clear();
  std::size_t i = 0, j = 0;
  while (i < withYear.size() || j < withoutYear.size()) {
    const bool takeYear = j == withoutYear.size() ||
                          (i < withYear.size() && !TimeOfYearBefore(withoutYear[j], withYear[i]));
    entries.push_back(takeYear ? withYear[i++] : withoutYear[j++]);
  }
}

void SortByName(std::vector<const RecordingEntry*>& entries) {
  std::sort(entries.begin(), entries.end(), NameBefore);
}
