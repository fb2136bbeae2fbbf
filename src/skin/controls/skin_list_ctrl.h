#pragma once
// The recording list: a report list of four columns (the first hidden) whose
// rows, header and both scrollbars are drawn from one "list" skin item. It
// is the widget behind the catalogue's RecordingList.
#include <QPointer>
#include <QTreeWidget>
#include <functional>

#include "recordings/recording_list.h"
#include "skin/controls/colour_ops.h"
#include "skin/controls/skin_header_ctrl.h"
#include "skin/controls/skin_scrollbars.h"
#include "skin/skin_items.h"

class CSkinListCtrl : public QTreeWidget, public RecordingList {
  Q_OBJECT
 public:
  // The main view's current recording row, -1 for none.
  using CurrentRowSource = std::function<int()>;

  explicit CSkinListCtrl(QWidget* parent = nullptr);
  ~CSkinListCtrl() override;

  // Turns the list's own scrollbars off, remembers the current-row source and
  // creates the two bitmap scrollbars beside the list, on its parent.
  void Init(CurrentRowSource currentRow);
  // Header start/span/end, then the horizontal and the vertical bar's images.
  void SetImages(const ListImages& images);
  // Narrows the list for the vertical bar, shortens it for the horizontal one
  // and places both bars; call after every change of the list's size.
  void Layout();

  CSkinHeaderCtrl* Header() const { return skinHeader; }
  CSkinVerticleScrollbar* VerticalBar() const { return verticalBar; }
  CSkinHorizontalScrollbar* HorizontalBar() const { return horizontalBar; }
  int CurrentRow() const { return currentRow ? currentRow() : -1; }

  // Scroll state in the list's units: rows vertically, pixels horizontally.
  // A limit of 0 means the list cannot scroll that way.
  int VerticalLimit() const;
  int VerticalPosition() const;
  void ScrollRows(int rows);
  void PageRows(bool down);
  int HorizontalLimit() const;
  int HorizontalPosition() const;
  void ScrollColumns(int pixels);
  void StepColumns(bool right);
  void PageColumns(bool right);

  void SetGridLines(bool on);
  bool GridLines() const { return gridLines; }

  // Row colours.
  ColorRef selectedText = MakeColorRef(229, 229, 229);
  ColorRef selectedBackground = MakeColorRef(115, 123, 165);
  ColorRef currentText = MakeColorRef(0, 0, 0);
  ColorRef currentBackground = MakeColorRef(153, 216, 234);

  // RecordingList
  int RowCount() const override { return topLevelItemCount(); }
  int AppendRow(const RecordingRowTexts& texts, const QString& key) override;
  void DeleteRow(int row) override;
  void DeleteAllRows() override;
  QString RowText(int row, int column) const override;
  QString RowKey(int row) const override;
  int FindRow(const QString& key, int from = 0) const override;
  bool IsRowSelected(int row) const override;
  void SetRowSelected(int row, bool selected) override;
  int NextSelectedRow(int from = 0) const override;
  int SelectionMark() const override;
  void SetSelectionMark(int row) override;
  void EnsureRowVisible(int row) override;
  void Repaint() override;

  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Rows are drawn cell by cell by the list's own delegate, nothing else.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

 private:
  void KeepBarsInStep();

  CSkinHeaderCtrl* skinHeader;
  // The bars stand on the list's parent, which may delete them first.
  QPointer<CSkinVerticleScrollbar> verticalBar;
  QPointer<CSkinHorizontalScrollbar> horizontalBar;
  CurrentRowSource currentRow;
  ListImages images;
  bool gridLines = false;
};
