/*
 * Keeps the rows in one vector where a row's index is its position, so deleting a row moves the
 * later ones down and an index held by a caller goes stale; the key still finds the row. Indexes
 * out of range are caught by Valid and give an empty result or no change.
 */
#include "recordings/recording_list.h"

int MemoryRecordingList::AppendRow(const RecordingRowTexts& texts, const QString& key) {
  rows.push_back(Row{texts, key, false});
  return RowCount() - 1;
}

void MemoryRecordingList::DeleteRow(int row) {
  if (!Valid(row)) return;
  // With the mark on row 5, deleting row 2 moves it to 4 and deleting row 5 clears it.
  rows.erase(rows.begin() + row);
  // The mark follows its row as a list control's focus does.
  if (selectionMark == row) selectionMark = -1;
  else if (selectionMark > row) --selectionMark;
}

void MemoryRecordingList::DeleteAllRows() {
  rows.clear();
  selectionMark = -1;
}

QString MemoryRecordingList::RowText(int row, int column) const {
  if (!Valid(row) || column < 0 || column >= kRecordingListColumns) return {};
  return rows[row].texts[column];
}

QString MemoryRecordingList::RowKey(int row) const {
  return Valid(row) ? rows[row].key : QString();
}

int MemoryRecordingList::FindRow(const QString& key, int from) const {
  for (int i = from < 0 ? 0 : from; i < RowCount(); ++i)
    if (rows[i].key == key) return i;
  return -1;
}

bool MemoryRecordingList::IsRowSelected(int row) const {
  return Valid(row) && rows[row].selected;
}

void MemoryRecordingList::SetRowSelected(int row, bool selected) {
  if (Valid(row)) rows[row].selected = selected;
}

int MemoryRecordingList::NextSelectedRow(int from) const {
  for (int i = from < 0 ? 0 : from; i < RowCount(); ++i)
    if (rows[i].selected) return i;
  return -1;
}

void MemoryRecordingList::SetSelectionMark(int row) {
  // An index out of range clears the mark; the rows' selected flags stay as they are.
  selectionMark = Valid(row) ? row : -1;
}
