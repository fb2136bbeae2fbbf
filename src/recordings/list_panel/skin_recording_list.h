#pragma once
// The skinned list control seen as the catalogue's RecordingList.
#include "platform/native_path.h"
#include "recordings/recording_list.h"
#include "skin/controls/skin_list_ctrl.h"

class SkinRecordingList final : public RecordingList {
 public:
  explicit SkinRecordingList(CSkinListCtrl& list) : list(list) {}

  int RowCount() const override { return list.RowCount(); }
  // The key is the recording's whole path: its tip, so that rows of the same
  // name from two cards can be told apart.
  int AppendRow(const RecordingRowTexts& texts, const QString& key) override {
    const int row = list.AppendRow({texts[0], texts[1], texts[2], texts[3]}, key);
    list.SetRowToolTip(row, DisplayPath(key));
    return row;
  }
  void DeleteRow(int row) override { list.DeleteRow(row); }
  void DeleteAllRows() override { list.DeleteAllRows(); }
  QString RowText(int row, int column) const override { return list.RowText(row, column); }
  QString RowKey(int row) const override { return list.RowKey(row); }
  int FindRow(const QString& key, int from = 0) const override { return list.FindRow(key, from); }
  bool IsRowSelected(int row) const override { return list.IsRowSelected(row); }
  void SetRowSelected(int row, bool selected) override { list.SetRowSelected(row, selected); }
  int NextSelectedRow(int from = 0) const override { return list.NextSelectedRow(from); }
  int SelectionMark() const override { return list.SelectionMark(); }
  void SetSelectionMark(int row) override { list.SetSelectionMark(row); }
  void EnsureRowVisible(int row) override { list.EnsureRowVisible(row); }
  void Repaint() override { list.Repaint(); }

 private:
  static_assert(kRecordingListColumns == kSkinListColumns);
  CSkinListCtrl& list;
};
