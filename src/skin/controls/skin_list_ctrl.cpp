#include "skin/controls/skin_list_ctrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "skin/controls/drop_forward.h"

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kHeadingRole = Qt::UserRole + 2;
constexpr int kHeadingTextColumn = 1;
const QColor kListFill(48, 38, 44);
const QColor kGridLine(72, 62, 70);

// Draws every cell: the row's colours (selected, the main view's current
// row, or the list's own), then the text cut with "..." when too long.
class RowDelegate : public QStyledItemDelegate {
 public:
  explicit RowDelegate(CSkinListCtrl* list) : QStyledItemDelegate(list), list(list) {}

  // Selection wins over the current row: if row 3 is both, it gets the selected colours.
  // CurrentRow() calls the source for each unselected cell painted, so the source must be cheap.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    const bool selected = list->selectionModel() && list->selectionModel()->isSelected(index);
    QColor background = list->palette().color(QPalette::Base);
    QColor text = list->palette().color(QPalette::Text);
    if (selected) {
      background = ToQColor(list->selectedBackground);
      text = ToQColor(list->selectedText);
    } else if (row == list->CurrentRow()) {
      background = ToQColor(list->currentBackground);
      text = ToQColor(list->currentText);
    }
    painter->save();
    painter->fillRect(option.rect, background);
    // Each cell draws only its bottom and right edge, so neighbours share one line instead of
    // doubling it.
    if (list->GridLines()) {
      painter->setPen(kGridLine);
      painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    }
    const QString value = index.data(Qt::DisplayRole).toString();
    if (!value.isEmpty() && option.rect.width() > 4) {
      // Three pixels stay free on each side, and the text is cut to the same width: a 60 pixel
      // cell leaves 54 for text.
      const QRect area = option.rect.adjusted(3, 0, -3, 0);
      const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter;
      painter->setFont(option.font);
      painter->setPen(text);
      painter->drawText(area, int(align) | Qt::TextSingleLine,
                        option.fontMetrics.elidedText(value, Qt::ElideRight, area.width()));
    }
    painter->restore();
  }

 private:
  CSkinListCtrl* list;
};

}  // namespace

CSkinListCtrl::CSkinListCtrl(QWidget* parent) : QTreeWidget(parent), skinHeader(new CSkinHeaderCtrl(this)) {
  setHeader(skinHeader);
  setColumnCount(kSkinListColumns);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  // The list lives in a panel window of its own, which is seldom the active
  // one; its rows' tips show all the same.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setItemDelegate(new RowDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kListFill);
  colours.setColor(QPalette::Window, kListFill);
  colours.setColor(QPalette::Text, QColor(222, 222, 222));
  setPalette(colours);
  setAutoFillBackground(true);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CSkinListCtrl::KeepBarsInStep);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CSkinListCtrl::KeepBarsInStep);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CSkinListCtrl::KeepBarsInStep);
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &CSkinListCtrl::KeepBarsInStep);
}

// The bars are not children of the list, so they would outlive it. If the parent has already
// deleted them, the QPointers are null and delete does nothing.
CSkinListCtrl::~CSkinListCtrl() {
  // The bars go with the list.
  delete verticalBar.data();
  delete horizontalBar.data();
}

// The list needs its parent by now: without one the bars would become windows of their own. A
// second call replaces the source but keeps the existing bars.
void CSkinListCtrl::Init(CurrentRowSource source) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  currentRow = std::move(source);
  if (!verticalBar) {
    verticalBar = new CSkinVerticleScrollbar(parentWidget());
    verticalBar->SetList(this);
  }
  if (!horizontalBar) {
    horizontalBar = new CSkinHorizontalScrollbar(parentWidget());
    horizontalBar->SetList(this);
  }
  // The bars stay empty until Layout() knows the image sizes.
  verticalBar->setGeometry(QRect());
  horizontalBar->setGeometry(QRect());
  verticalBar->setVisible(!isHidden());
  horizontalBar->setVisible(!isHidden());
}

// Ends in Layout(), so the list must have its full area, bars included, when this is called.
void CSkinListCtrl::SetImages(const ListImages& set) {
  images = set;
  skinHeader->SetImages(set.colHdrStart, set.colHdrSpan, set.colHdrEnd);
  if (horizontalBar)
    horizontalBar->SetImages(set.horScrollbarLeftArrow, set.horScrollbarRightArrow, set.horScrollbarThumb,
                             set.horScrollbarSpan);
  if (verticalBar)
    verticalBar->SetImages(set.verScrollbarTop, set.verScrollbarBottom, set.verScrollbarUpArrow,
                           set.verScrollbarDownArrow, set.verScrollbarSpan, set.verScrollbarThumb);
  Layout();
}

// Works from the current geometry, which must be the full area again before each call, since every
// call cuts the bars off once more. With bars 16 wide and 14 high, a list at (10,20) of 400x300
// becomes 384x286; the vertical bar goes to (394,20) with 16x300, the horizontal one to (10,306)
// with 385x14.
void CSkinListCtrl::Layout() {
  const int barWidth = images.verScrollbarTop.width();          // Aw
  const int barHeight = images.horScrollbarLeftArrow.height();  // Lh
  QRect r = geometry();
  r.setWidth(std::max(0, r.width() - barWidth));
  r.setHeight(std::max(0, r.height() - barHeight));
  setGeometry(r);
  const int l = r.x(), t = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
  if (verticalBar) verticalBar->setGeometry(right, t, barWidth, bottom + barHeight - t);
  if (horizontalBar) horizontalBar->setGeometry(l, bottom, right - l + 1, barHeight);
  // The view recomputes its scroll ranges before the bars follow them.
  updateGeometries();
  KeepBarsInStep();
}

// Scrollbar signals can arrive before Init() or after the parent has deleted a bar, hence the null
// tests.
void CSkinListCtrl::KeepBarsInStep() {
  if (verticalBar) verticalBar->KeepInStep();
  if (horizontalBar) horizontalBar->KeepInStep();
}

// show() and hide() end up here too, so the bars, being siblings, appear and vanish with the list.
void CSkinListCtrl::setVisible(bool visible) {
  QTreeWidget::setVisible(visible);
  if (verticalBar) verticalBar->setVisible(visible);
  if (horizontalBar) horizontalBar->setVisible(visible);
}

// The largest first visible row, not the row count: 100 rows with room for 20 give 80.
int CSkinListCtrl::VerticalLimit() const { return std::max(0, verticalScrollBar()->maximum()); }
int CSkinListCtrl::VerticalPosition() const { return verticalScrollBar()->value(); }
// Negative values scroll up. setValue() clamps to the range, so callers may overshoot, and a real
// change moves the thumbs through valueChanged.
void CSkinListCtrl::ScrollRows(int rows) { verticalScrollBar()->setValue(verticalScrollBar()->value() + rows); }
void CSkinListCtrl::PageRows(bool down) {
  verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
}
int CSkinListCtrl::HorizontalLimit() const { return std::max(0, horizontalScrollBar()->maximum()); }
int CSkinListCtrl::HorizontalPosition() const { return horizontalScrollBar()->value(); }
void CSkinListCtrl::ScrollColumns(int pixels) {
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pixels);
}
void CSkinListCtrl::StepColumns(bool right) {
  horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                             : QAbstractSlider::SliderSingleStepSub);
}
void CSkinListCtrl::PageColumns(bool right) {
  horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderPageStepAdd
                                             : QAbstractSlider::SliderPageStepSub);
}

void CSkinListCtrl::SetGridLines(bool on) {
  gridLines = on;
  viewport()->update();
}

// The item is filled before it is added, so the view sees one finished row. The tree then owns it.
int CSkinListCtrl::AppendRow(const SkinListRowTexts& texts, const QString& key) {
  auto* item = new QTreeWidgetItem();
  for (int column = 0; column < kSkinListColumns; ++column) {
    item->setText(column, texts[column]);
    item->setTextAlignment(column, column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
  }
  item->setData(0, kKeyRole, key);
  addTopLevelItem(item);
  return topLevelItemCount() - 1;
}

void CSkinListCtrl::SetRowToolTip(int row, const QString& text) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  for (int column = 0; column < kSkinListColumns; ++column) item->setToolTip(column, text);
}

void CSkinListCtrl::InsertHeadingRow(int at, const QString& text, const QString& tip) {
  auto* item = new QTreeWidgetItem();
  item->setText(kHeadingTextColumn, text);
  for (int column = 0; column < kSkinListColumns; ++column) item->setToolTip(column, tip);
  item->setData(0, kHeadingRole, true);
  item->setFlags(Qt::ItemIsEnabled);
  insertTopLevelItem(at >= 0 && at < topLevelItemCount() ? at : topLevelItemCount(), item);
}

bool CSkinListCtrl::IsHeadingRow(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item && item->data(0, kHeadingRole).toBool();
}

// takeTopLevelItem() hands the item back to the caller, so it is deleted here. Later rows move up
// by one; delete several from the highest index down.
void CSkinListCtrl::DeleteRow(int row) {
  if (row < 0 || row >= topLevelItemCount()) return;
  delete takeTopLevelItem(row);
}

void CSkinListCtrl::DeleteAllRows() { clear(); }

QString CSkinListCtrl::RowText(int row, int column) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  if (!item || column < 0 || column >= kSkinListColumns) return {};
  return item->text(column);
}

QString CSkinListCtrl::RowKey(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->data(0, kKeyRole).toString() : QString();
}

// Returns the first match at or after from, or -1. Keys may repeat: go on with the found row plus
// one to reach the next.
int CSkinListCtrl::FindRow(const QString& key, int from) const {
  for (int row = std::max(0, from); row < topLevelItemCount(); ++row)
    if (topLevelItem(row)->data(0, kKeyRole).toString() == key) return row;
  return -1;
}

bool CSkinListCtrl::IsRowSelected(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item && item->isSelected();
}

void CSkinListCtrl::SetRowSelected(int row, bool selected) {
  if (QTreeWidgetItem* item = topLevelItem(row)) item->setSelected(selected);
}

// Start at 0 and continue with the last result plus one until -1 to visit the whole selection.
int CSkinListCtrl::NextSelectedRow(int from) const {
  for (int row = std::max(0, from); row < topLevelItemCount(); ++row)
    if (topLevelItem(row)->isSelected()) return row;
  return -1;
}

// This is the row with the keyboard focus, which need not be selected and is unrelated to
// CurrentRow().
int CSkinListCtrl::SelectionMark() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void CSkinListCtrl::SetSelectionMark(int row) {
  if (!selectionModel()) return;
  const QModelIndex index = row >= 0 && row < topLevelItemCount() ? model()->index(row, 0) : QModelIndex();
  // NoUpdate moves the focus without touching the selection; an invalid index, from a row out of
  // range, clears it.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void CSkinListCtrl::EnsureRowVisible(int row) {
  if (QTreeWidgetItem* item = topLevelItem(row)) scrollToItem(item);
}

// Needed when the answer of the current-row source changes, as the list gets no signal for that.
void CSkinListCtrl::Repaint() {
  viewport()->update();
  KeepBarsInStep();
}

void CSkinListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    if (topLevelItemCount() > 0) {
      // With updates off, selecting many rows ends in a single repaint.
      setUpdatesEnabled(false);
      selectAll();
      setUpdatesEnabled(true);
    }
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CSkinListCtrl::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls the rows as in any list; the selection stays put.
  QTreeWidget::wheelEvent(event);
}

void CSkinListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  if (index.siblingAtColumn(0).data(kHeadingRole).toBool()) {
    // A heading spans the columns, wherever they were dragged to.
    const QRect row(-header()->offset(), option.rect.y(), std::max(header()->length(), viewport()->width()),
                    option.rect.height());
    painter->save();
    painter->fillRect(row, ToQColor(headingBackground));
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(ToQColor(headingText));
    const QRect area = row.adjusted(6, 0, -6, 0);
    const QString text = index.siblingAtColumn(kHeadingTextColumn).data(Qt::DisplayRole).toString();
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(bold).elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
    return;
  }
  QStyleOptionViewItem cell = option;
  for (int column = 0; column < header()->count(); ++column) {
    if (header()->isSectionHidden(column) || header()->sectionSize(column) <= 0) continue;
    cell.rect = QRect(header()->sectionViewportPosition(column), option.rect.y(),
                      header()->sectionSize(column), option.rect.height());
    const QModelIndex cellIndex = index.sibling(index.row(), column);
    itemDelegate()->paint(painter, cell, cellIndex);
  }
}

void CSkinListCtrl::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

// Qt asks again on each move, so the test of dragEnterEvent() is repeated here.
void CSkinListCtrl::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

// A drop arrives only after an accepted move, so the data is not tested again.
void CSkinListCtrl::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(dropTarget, event->mimeData());
  event->acceptProposedAction();
}
