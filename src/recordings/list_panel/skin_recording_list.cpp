#include "recordings/list_panel/skin_recording_list.h"

#include <algorithm>

// Heading k stands at the control's row headingRows[k] + k: the rows of the
// control are the recordings' rows with the headings merged in.

int SkinRecordingList::WidgetRow(int row) const {
  if (row < 0) return -1;
  if (row >= RowCount()) return list.RowCount();
  const auto before = std::upper_bound(headingRows.begin(), headingRows.end(), row) - headingRows.begin();
  return row + int(before);
}

int SkinRecordingList::RecordingRow(int widgetRow) const {
  if (widgetRow < 0 || widgetRow >= list.RowCount() || list.IsHeadingRow(widgetRow)) return -1;
  int above = 0;
  for (std::size_t k = 0; k < headingRows.size() && headingRows[k] + int(k) < widgetRow; ++k) ++above;
  return widgetRow - above;
}

int SkinRecordingList::RowUnderHeading(int widgetRow) const {
  for (std::size_t k = 0; k < headingRows.size(); ++k) {
    if (headingRows[k] + int(k) != widgetRow) continue;
    const int row = headingRows[k];
    const bool empty = row >= RowCount() || (k + 1 < headingRows.size() && headingRows[k + 1] == row);
    return empty ? -1 : row;
  }
  return -1;
}

int SkinRecordingList::AppendRow(const RecordingRowTexts& texts, const QString& key) {
  const int widgetRow = list.AppendRow({texts[0], texts[1], texts[2], texts[3]}, key);
  list.SetRowToolTip(widgetRow, DisplayPath(key));
  if (onRowsChanged) onRowsChanged();
  return RowCount() - 1;
}

void SkinRecordingList::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  list.DeleteRow(WidgetRow(row));
  for (int& h : headingRows)
    if (h > row) --h;
  if (onRowsChanged) onRowsChanged();
}

void SkinRecordingList::DeleteAllRows() {
  list.DeleteAllRows();
  headingRows.clear();
  if (onRowsChanged) onRowsChanged();
}

int SkinRecordingList::FindRow(const QString& key, int from) const {
  for (int w = list.FindRow(key, std::max(0, WidgetRow(std::max(0, from)))); w >= 0; w = list.FindRow(key, w + 1))
    if (const int row = RecordingRow(w); row >= 0) return row;
  return -1;
}

int SkinRecordingList::NextSelectedRow(int from) const {
  const int w = list.NextSelectedRow(std::max(0, WidgetRow(std::max(0, from))));
  return w < 0 ? -1 : RecordingRow(w);
}

void SkinRecordingList::SetHeadings(const std::vector<ListHeading>& headings) {
  for (int w = list.RowCount() - 1; w >= 0; --w)
    if (list.IsHeadingRow(w)) list.DeleteRow(w);
  headingRows.clear();
  for (const ListHeading& h : headings) {
    const int before = std::clamp(h.beforeRow, headingRows.empty() ? 0 : headingRows.back(), RowCount());
    list.InsertHeadingRow(before + int(headingRows.size()), h.text, h.tip);
    headingRows.push_back(before);
  }
}
