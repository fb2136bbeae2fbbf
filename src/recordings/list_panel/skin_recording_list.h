#pragma once
// The skinned list control seen as the catalogue's RecordingList. The list
// may also show heading rows (the trips) between the recordings' rows: they
// are not rows of the RecordingList, whose row numbers count recordings
// only, so the catalogue, the listing and playback never see them.
#include <functional>
#include <vector>

#include "platform/native_path.h"
#include "recordings/list_panel/list_trips.h"
#include "recordings/recording_list.h"
#include "skin/controls/skin_list_ctrl.h"

class SkinRecordingList final : public RecordingList {
 public:
  explicit SkinRecordingList(CSkinListCtrl& list) : list(list) {}

  int RowCount() const override { return list.RowCount() - HeadingCount(); }
  // The key is the recording's whole path: its tip, so that rows of the same
  // name from two cards can be told apart. A row added while headings show
  // goes at the end, under the last heading, until they are set again.
  int AppendRow(const RecordingRowTexts& texts, const QString& key) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  QString RowText(int row, int column) const override { return list.RowText(WidgetRow(row), column); }
  QString RowKey(int row) const override { return list.RowKey(WidgetRow(row)); }
  int FindRow(const QString& key, int from = 0) const override;
  bool IsRowSelected(int row) const override { return list.IsRowSelected(WidgetRow(row)); }
  void SetRowSelected(int row, bool selected) override { list.SetRowSelected(WidgetRow(row), selected); }
  int NextSelectedRow(int from = 0) const override;
  int SelectionMark() const override { return RecordingRow(list.SelectionMark()); }
  void SetSelectionMark(int row) override { list.SetSelectionMark(row < 0 ? -1 : WidgetRow(row)); }
  void EnsureRowVisible(int row) override { list.EnsureRowVisible(WidgetRow(row)); }
  void Repaint() override { list.Repaint(); }

  // Replaces the heading rows (given in the order of their rows); the
  // recordings' rows, their selection and the selection mark stay.
  void SetHeadings(const std::vector<ListHeading>& headings);
  int HeadingCount() const { return int(headingRows.size()); }
  // The control's row of a recording row (out of range: past the end), and
  // the recording row of a control's row: -1 for a heading or out of range.
  int WidgetRow(int row) const;
  int RecordingRow(int widgetRow) const;
  // The recording row under the heading at a control's row; -1 when it is
  // no heading or has no row under it.
  int RowUnderHeading(int widgetRow) const;
  // Told after rows were added or deleted: the headings may be stale.
  std::function<void()> onRowsChanged;

 private:
  static_assert(kRecordingListColumns == kSkinListColumns);
  CSkinListCtrl& list;
  // The recording row each heading stands before, in order (several may
  // share one when the rows under a heading were deleted).
  std::vector<int> headingRows;
};
