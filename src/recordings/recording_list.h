#pragma once
// The recording list the catalogue fills: rows of four text columns
// (0: hidden copy of the type label, 1: type label, 2: date and time,
// 3: file name), each row carrying the key of its recording. The skinned list
// control implements it on the widget; MemoryRecordingList serves tests and
// roavix-tool.
#include <QString>
#include <array>
#include <vector>

inline constexpr int kRecordingListColumns = 4;
using RecordingRowTexts = std::array<QString, kRecordingListColumns>;

class RecordingList {
 public:
  virtual ~RecordingList() = default;

  virtual int RowCount() const = 0;
  // Appends a row at the end; gives its index.
  virtual int AppendRow(const RecordingRowTexts& texts, const QString& key) = 0;
  // Out-of-range rows are ignored.
  virtual void DeleteRow(int row) = 0;
  virtual void DeleteAllRows() = 0;
  // Empty for a row or column out of range.
  virtual QString RowText(int row, int column) const = 0;
  virtual QString RowKey(int row) const = 0;
  // The first row at or after `from` whose key is `key`, or -1.
  virtual int FindRow(const QString& key, int from = 0) const = 0;

  // Selection: any number of selected rows, plus one selection mark (the
  // focused row, -1 for none) that may sit on an unselected row.
  virtual bool IsRowSelected(int row) const = 0;
  virtual void SetRowSelected(int row, bool selected) = 0;
  // The first selected row at or after `from`, or -1.
  virtual int NextSelectedRow(int from = 0) const = 0;
  virtual int SelectionMark() const = 0;
  virtual void SetSelectionMark(int row) = 0;
  virtual void EnsureRowVisible(int row) = 0;
  virtual void Repaint() = 0;
};

// A list without a widget.
class MemoryRecordingList final : public RecordingList {
 public:
  struct Row {
    RecordingRowTexts texts;
    QString key;
    bool selected = false;
  };

  int RowCount() const override { return static_cast<int>(rows.size()); }
  int AppendRow(const RecordingRowTexts& texts, const QString& key) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  QString RowText(int row, int column) const override;
  QString RowKey(int row) const override;
  int FindRow(const QString& key, int from = 0) const override;

  bool IsRowSelected(int row) const override;
  void SetRowSelected(int row, bool selected) override;
  int NextSelectedRow(int from = 0) const override;
  int SelectionMark() const override { return selectionMark; }
  void SetSelectionMark(int row) override;
  void EnsureRowVisible(int row) override { lastVisibleRequest = row; }
  void Repaint() override { ++repaints; }

  const std::vector<Row>& Rows() const { return rows; }
  int LastVisibleRequest() const { return lastVisibleRequest; }
  int Repaints() const { return repaints; }

 private:
  bool Valid(int row) const { return row >= 0 && row < RowCount(); }

  std::vector<Row> rows;
  int selectionMark = -1;
  int lastVisibleRequest = -1;
  int repaints = 0;
};
