#pragma once
// The recording list: a report list of four columns (the first hidden) whose
// rows, header and both scrollbars are drawn from one "list" skin item. It
// knows nothing of recordings: the list panel adapts it to the catalogue.
#include <QPointer>
#include <QTreeWidget>
#include <functional>

#include <array>
#include "skin/controls/colour_ops.h"
#include "skin/controls/skin_header_ctrl.h"
#include "skin/controls/skin_scrollbars.h"
#include "skin/skin_items.h"

inline constexpr int kSkinListColumns = 4;
using SkinListRowTexts = std::array<QString, kSkinListColumns>;

class CSkinListCtrl : public QTreeWidget {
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
  ColorRef headingText = MakeColorRef(250, 214, 150);
  ColorRef headingBackground = MakeColorRef(72, 54, 64);

  // Rows: texts of the four columns and a key per row; out-of-range rows
  // are ignored and give empty texts.
  int RowCount() const { return topLevelItemCount(); }
  int AppendRow(const SkinListRowTexts& texts, const QString& key);
  // The tip shown over every cell of the row.
  void SetRowToolTip(int row, const QString& text);
  // A heading row before row `at` (at the end when out of range): one text
  // across the whole row in the heading colours, never selected, no key.
  void InsertHeadingRow(int at, const QString& text, const QString& tip);
  bool IsHeadingRow(int row) const;
  void DeleteRow(int row);
  void DeleteAllRows();
  QString RowText(int row, int column) const;
  QString RowKey(int row) const;
  int FindRow(const QString& key, int from = 0) const;
  bool IsRowSelected(int row) const;
  void SetRowSelected(int row, bool selected);
  int NextSelectedRow(int from = 0) const;
  int SelectionMark() const;
  void SetSelectionMark(int row);
  void EnsureRowVisible(int row);
  void Repaint();
  // Where dropped files and folders go; 0 ignores drops.
  WindowHandle dropTarget = 0;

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
