#include "app/listing/recording_listing.h"

#include <algorithm>

#include "recordings/data_dir.h"
#include "recordings/recording_list.h"

namespace {

constexpr int kStringAll = 175, kStringNormal = 165, kStringReadOnly = 166;
// The list's columns (0 is the hidden copy of the type).
constexpr int kTypeColumn = 1, kNameColumn = 3;

}  // namespace

std::vector<FilterMenuItem> FilterMenuItems(int filter) {
  return {{ID_FILTER_ALL, kStringAll, filter == FilterAll},
          {ID_FILTER_NORMAL, kStringNormal, filter == FlagNormal},
          {ID_FILTER_READONLY, kStringReadOnly, filter == FlagReadOnly}};
}

int FilterForCommand(int command) {
  switch (command) {
    case ID_FILTER_NORMAL: return FlagNormal;
    case ID_FILTER_READONLY: return FlagReadOnly;
    case ID_FILTER_ALL: return FilterAll;
    default: return 0;
  }
}

RecordingListing::RecordingListing(DataDirStruct& catalogue, RecordingList& list, IListingPlayback& playback)
    : catalogue(catalogue), list(list), playback(&playback) {}

void RecordingListing::RefillList(int newFilter) {
  filter = newFilter;
  sortOrder = 1;
  sortBy = ListOrderBy::Time;
  RememberSelection();
  list.DeleteAllRows();
  catalogue.FillList(list, filter, 1, false);
  ReselectCurrent();
}

void RecordingListing::ToggleSort(int column) {
  if (list.RowCount() <= 1) return;
  const bool grouped = filter == FilterAll && column == kTypeColumn;
  sortBy = column == kNameColumn ? ListOrderBy::Name : ListOrderBy::Time;
  sortOrder = sortOrder == 0 ? 1 : 0;
  RememberSelection();
  list.DeleteAllRows();
  catalogue.FillList(list, filter, sortOrder, grouped, sortBy);
  ReselectCurrent();
}

void RecordingListing::RememberSelection() {
  // While a recording plays its key serves instead.
  if (!playback->CurrentKey().isEmpty() || list.NextSelectedRow() < 0) return;
  const int mark = list.SelectionMark();
  if (mark >= 0) SetRememberedKey(list.RowKey(mark));
}

void RecordingListing::ReselectCurrent() {
  const QString current = playback->CurrentKey();
  const QString sought = current.isEmpty() ? RememberedKey() : current;
  const int row = sought.isEmpty() ? -1 : list.FindRow(sought);
  if (row >= 0) {
    if (!current.isEmpty()) {
      const int mark = list.SelectionMark();
      if (mark >= 0) list.SetRowSelected(mark, false);
      playback->SetCurrentIndex(row);
    }
    list.SetRowSelected(row, true);
    list.SetSelectionMark(row);
    list.EnsureRowVisible(row);
  }
  list.Repaint();
}

void RecordingListing::DeleteSelected() {
  int lastDeleted = -1;
  for (int row = list.NextSelectedRow(); row >= 0; row = list.NextSelectedRow()) {
    const QString key = list.RowKey(row);
    if (!key.isEmpty() && key == playback->CurrentKey()) {
      playback->StopPlayback();
      SetRememberedKey({});
    } else if (key == RememberedKey()) {
      SetRememberedKey({});
    }
    catalogue.RemoveEntry(key);
    list.DeleteRow(row);
    lastDeleted = row;
  }
  if (lastDeleted >= 0 && playback->CurrentKey().isEmpty() && list.RowCount() > 0)
    SetRememberedKey(list.RowKey(lastDeleted == 0 ? 0 : std::min(lastDeleted - 1, list.RowCount() - 1)));
  ReselectCurrent();
}

// Each add tells its refusals in one message, after the first new
// recording has started, so that the message never holds playback back.
void RecordingListing::OpenFolder(const QString& path) {
  if (path.isEmpty()) return;
  const int before = list.RowCount();
  catalogue.BeginAdd();
  catalogue.AddFolder(path, list);
  filter = FilterAll;
  if (list.RowCount() != before) playback->OpenRecording(before);
  catalogue.EndAdd();
}

void RecordingListing::OpenFiles(const QStringList& paths) {
  const int before = list.RowCount();
  int added = 0;
  catalogue.BeginAdd();
  for (const QString& path : paths) {
    filter = FilterAll;
    added += catalogue.AddFile(path, list) == 1 ? 1 : 0;
  }
  if (added > 0) playback->OpenRecording(before);
  catalogue.EndAdd();
}

int RecordingListing::AddFile(const QString& path) {
  const int added = catalogue.AddFile(path, list);
  // Unlike a drop or a folder, a file that is not added leaves the filter unchanged.
  if (added == 1) filter = FilterAll;
  return added;
}

void RecordingListing::DropBegin() {
  // A drop that never ended (its end message lost) still tells its refusals.
  if (dropOpen) catalogue.EndAdd();
  dropOpen = true;
  dropCount = list.RowCount();
  catalogue.BeginAdd();
}

void RecordingListing::DropItem(bool folder, const QString& path) {
  if (folder)
    catalogue.AddFolder(path, list);
  else
    catalogue.AddFile(path, list);
  filter = FilterAll;
}

void RecordingListing::DropEnd() {
  if (dropCount < list.RowCount()) playback->OpenRecording(dropCount);
  if (dropOpen) catalogue.EndAdd();
  dropOpen = false;
}
