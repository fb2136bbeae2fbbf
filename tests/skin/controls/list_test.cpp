// The skinned list with its header and bitmap scrollbars, as real widgets.
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/message_ids.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/control_test_support.h"
#include "support/test_paths.h"

namespace {

// Bar parts of sizes easy to check by hand: top and bottom 5 high, arrows
// 15, thumb 20; the horizontal arrows are 15 x 15 with a 30-wide thumb.
ListImages ExampleImages() {
  // Each part has a flat colour of its own, so a single pixel of a rendered bar or header tells
  // which part was drawn there.
  ListImages set;
  set.colHdrStart = Solid(4, 22, qRgb(120, 0, 0));
  set.colHdrSpan = Solid(8, 22, qRgb(60, 60, 60));
  set.colHdrEnd = Solid(2, 22, qRgb(0, 0, 120));
  set.horScrollbarLeftArrow = Solid(15, 15, qRgb(1, 1, 1));
  set.horScrollbarRightArrow = Solid(15, 15, qRgb(2, 2, 2));
  set.horScrollbarThumb = Solid(30, 15, qRgb(3, 3, 3));
  set.horScrollbarSpan = Solid(4, 15, qRgb(4, 4, 4));
  set.verScrollbarTop = Solid(15, 5, qRgb(5, 5, 5));
  set.verScrollbarBottom = Solid(15, 5, qRgb(6, 6, 6));
  set.verScrollbarUpArrow = Solid(15, 15, qRgb(7, 7, 7));
  set.verScrollbarDownArrow = Solid(15, 15, qRgb(8, 8, 8));
  set.verScrollbarSpan = Solid(15, 4, qRgb(9, 9, 9));
  set.verScrollbarThumb = Solid(15, 20, qRgb(250, 250, 250));
  return set;
}

struct ListFixture {
  QWidget panel;
  // The panel is the list's parent and deletes it, so the fixture does not.
  CSkinListCtrl* list = new CSkinListCtrl(&panel);
  // The list asks for this row through the callback given to Init. The callback holds the
  // fixture's address, so the fixture must stay in place while the list lives.
  int current = -1;

  explicit ListFixture(int scrollLimit = 40) {
    panel.resize(500, 400);
    // This is the room for the list and its bars together. With bars 15 thick, the list itself
    // ends up 400 x 285.
    list->setGeometry(10, 10, 415, 300);
    list->Init([this] { return current; });
    list->SetImages(ExampleImages());
    // The widths add up to 410, a little more than the 400 left for the list. Tests that need a
    // list without horizontal scrolling have to narrow a column first.
    list->setColumnWidth(0, 0);
    list->setColumnWidth(1, 100);
    list->setColumnWidth(2, 140);
    list->setColumnWidth(3, 170);
    panel.show();
    // The first 20 rows serve to measure how many fit, so they must be more than the list can
    // show. The limit is read after the queue is drained, once the layout has settled.
    for (int i = 0; i < 20; ++i) Append(i);
    DrainEvents();
    // Add rows until the list scrolls by exactly scrollLimit rows.
    const int visible = 20 - list->VerticalLimit();
    // The limit is the row count less the visible rows. If 12 rows fit, the list is filled up to
    // 40 + 12 = 52 rows and scrolls by 40.
    for (int i = 20; i < scrollLimit + visible; ++i) Append(i);
    DrainEvents();
  }
  void Append(int i) {
    // The file name serves both as the text of the last column and as the row's key.
    list->AppendRow({"Normal", "Normal", QString("12-%1 10:00").arg(i), QString("file%1.mp4").arg(i)},
                    QString("file%1.mp4").arg(i));
  }
};

TEST(VerticalBarGeometry, WorkedExample) {
  VerticalBarGeometry g{300, 5, 5, 15, 15, 20};
  // The track is what the fixed parts and the thumb leave free: 300 - 5 - 5 - 15 - 15 - 20 = 240.
  // Over 40 rows that is 6 pixels a row, counted from 20 where the up arrow ends, so row 20 lies
  // at 20 + 120 = 140.
  EXPECT_EQ(g.Track(), 240);
  EXPECT_EQ(g.ThumbFor(0, 40), 20);
  EXPECT_EQ(g.ThumbFor(40, 40), 260);
  EXPECT_EQ(g.ThumbFor(20, 40), 140);
  EXPECT_EQ(g.ThumbFor(99, 40), 260) << "clamped";
  EXPECT_EQ(g.RowsFor(140, 40, 0), 20);
  // The result is the distance to scroll and not the target row: a thumb at 140 stands for row 20,
  // which is 15 rows on from row 5.
  EXPECT_EQ(g.RowsFor(140, 40, 5), 15);
  EXPECT_EQ(g.ThumbFor(3, 0), 20) << "a list that cannot scroll keeps the thumb at the top";
  HorizontalBarGeometry h{200, 15, 15, 30};
  // Here 200 - 15 - 15 - 30 = 140 pixels cover 70 steps, 2 pixels each. The thumb at 85 gives (85
  // - 15) / 2 = 35, a position and not a distance.
  EXPECT_EQ(h.ThumbFor(0, 70), 15);
  EXPECT_EQ(h.ThumbFor(70, 70), 155);
  EXPECT_EQ(h.PositionFor(85, 70), 35);
}

TEST(SkinList, LayoutPlacesBothBarsBesideAndBelowTheList) {
  ListFixture f;
  // The list gives up 15 columns and 15 rows of its 415 x 300 to the bars, which are placed in the
  // same coordinates as the list.
  EXPECT_EQ(f.list->geometry(), QRect(10, 10, 400, 285));
  EXPECT_EQ(f.list->VerticalBar()->geometry(), QRect(410, 10, 15, 300));
  EXPECT_EQ(f.list->HorizontalBar()->geometry(), QRect(10, 295, 401, 15));
  EXPECT_FALSE(f.list->verticalScrollBar()->isVisible());
  // The bars are separate widgets, so the list has to hide and show them along with itself.
  f.list->hide();
  EXPECT_FALSE(f.list->VerticalBar()->isVisible());
  EXPECT_FALSE(f.list->HorizontalBar()->isVisible());
  f.list->show();
  EXPECT_TRUE(f.list->VerticalBar()->isVisible());
}

TEST(SkinList, ThumbFollowsTheListAndDraggingScrolls) {
  ListFixture f;
  ASSERT_EQ(f.list->VerticalLimit(), 40);
  auto* bar = f.list->VerticalBar();
  EXPECT_EQ(bar->ThumbTop(), 20);
  // ScrollRows takes a distance, so -40 below brings the list back to the top.
  f.list->ScrollRows(40);
  EXPECT_EQ(bar->ThumbTop(), 260);
  f.list->ScrollRows(-40);
  // Grab the thumb at its middle and drag it so that its top lies at 140.
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(7, 30));
  // Pressing at 30 holds the thumb 10 pixels below its top. At 150 the top is therefore 140, which
  // is (140 - 20) / 6 = 20 rows.
  QTest::mouseMove(bar, QPoint(7, 100));
  QTest::mouseMove(bar, QPoint(7, 150));
  // The thumb follows the pointer at once while the rows wait, so several quick moves can end in
  // one scroll.
  EXPECT_EQ(bar->ThumbTop(), 140);
  EXPECT_EQ(f.list->VerticalPosition(), 0) << "the scroll waits for the next tick";
  DrainEvents();
  EXPECT_EQ(f.list->VerticalPosition(), 20);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(7, 150));
  EXPECT_EQ(f.list->VerticalPosition(), 20) << "a release after a drag does not page";
}

TEST(SkinList, HeldDownArrowRepeatsAfter250ThenEvery50) {
  ListFixture f;
  auto* bar = f.list->VerticalBar();
  // The bar ends with a bottom part of 5 and an arrow of 15, so the down arrow covers 280 to 294
  // and 288 lies in its middle.
  const QPoint downArrow(7, 300 - 5 - 7);
  QTest::mousePress(bar, Qt::LeftButton, {}, downArrow);
  EXPECT_EQ(bar->Timers().Period(CSkinVerticleScrollbar::kRepeatTimer), 250);
  // A 0.42 s hold: the tick at 0.25 s switches to 50 ms, then 0.30, 0.35, 0.40 scroll.
  bar->OnTimer(CSkinVerticleScrollbar::kRepeatTimer);
  EXPECT_EQ(bar->Timers().Period(CSkinVerticleScrollbar::kRepeatTimer), 50);
  // The first tick changes the period without scrolling. A repeated step therefore comes after 250
  // + 50 ms at the earliest.
  EXPECT_EQ(f.list->VerticalPosition(), 0);
  for (int i = 0; i < 3; ++i) bar->OnTimer(CSkinVerticleScrollbar::kRepeatTimer);
  EXPECT_EQ(f.list->VerticalPosition(), 3);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, downArrow);
  // The release adds a step of its own, so three ticks end at row 4. A short click, with no tick
  // at all, still moves by one row.
  EXPECT_EQ(f.list->VerticalPosition(), 4);
  EXPECT_FALSE(bar->Timers().IsRunning(CSkinVerticleScrollbar::kRepeatTimer));
  EXPECT_EQ(bar->ThumbTop(), 20 + 4 * 6);
}

TEST(SkinList, TrackClickPagesAtTheReleaseAndArrowsActOnlyWhenPressedThere) {
  ListFixture f;
  auto* bar = f.list->VerticalBar();
  // The thumb covers 20 to 39 here, so 200 is on the free track below it.
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(7, 200));
  EXPECT_EQ(f.list->VerticalPosition(), 0);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(7, 200));
  const int page = f.list->VerticalPosition();
  // The size of a page depends on the row height and so on the font, which is why no exact number
  // is expected.
  EXPECT_GT(page, 5);
  // Pressed on the track, released over the up arrow: not an arrow click.
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(7, 60));
  // 60 has to lie above the thumb, whose top is at 20 + 6 x page; a page of 7 rows or more gives
  // that. The release at 12 is over the up arrow, and a single arrow step would not have brought
  // the list back to 0.
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(7, 12));
  EXPECT_EQ(f.list->VerticalPosition(), 0) << "paged up";
}

TEST(SkinList, HorizontalArrowsStepAndTheThumbDragScrollsAtOnce) {
  ListFixture f;
  // The wide last column makes the list overflow sideways. The drain lets the new limit arrive
  // before it is read.
  f.list->setColumnWidth(3, 600);
  DrainEvents();
  const int limit = f.list->HorizontalLimit();
  ASSERT_GT(limit, 0);
  auto* bar = f.list->HorizontalBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(401 - 15 + 7, 7));
  EXPECT_GT(f.list->HorizontalPosition(), 0);
  const HorizontalBarGeometry g = bar->Geometry();
  // The thumb is 30 wide and is held 15 from its left edge, so with the pointer at 200 its left
  // edge is at 185.
  const int from = bar->ThumbLeft() + 15;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(from, 7));
  QTest::mouseMove(bar, QPoint(200, 7));
  // Checked without draining the queue: this bar scrolls during the move itself, while the
  // vertical one waits for the next tick.
  EXPECT_EQ(f.list->HorizontalPosition(), g.PositionFor(200 - 15, limit));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(200, 7));
}

TEST(SkinList, SelectionKeysWheelAndSelectionMark) {
  ListFixture f;
  f.list->setFocus();
  f.list->SetSelectionMark(2);
  EXPECT_EQ(f.list->SelectionMark(), 2);
  EXPECT_FALSE(f.list->IsRowSelected(2)) << "the mark may sit on an unselected row";
  f.list->SetRowSelected(4, true);
  f.list->SetRowSelected(6, true);
  EXPECT_EQ(f.list->NextSelectedRow(0), 4);
  EXPECT_EQ(f.list->NextSelectedRow(5), 6);
  QTest::keyClick(f.list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.list->NextSelectedRow(f.list->RowCount() - 1), f.list->RowCount() - 1);
  EXPECT_EQ(f.list->selectedItems().size(), f.list->RowCount());

  // A notch towards the user scrolls the rows; the selection stays put.
  f.list->clearSelection();
  f.list->SetRowSelected(5, true);
  f.list->SetSelectionMark(5);
  const int top = f.list->VerticalPosition();
  QWheelEvent wheel(QPointF(50, 50), f.list->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(f.list->viewport(), &wheel);
  EXPECT_EQ(f.list->SelectionMark(), 5);
  EXPECT_EQ(f.list->NextSelectedRow(0), 5);
  EXPECT_EQ(f.list->NextSelectedRow(6), -1);
  EXPECT_GT(f.list->VerticalPosition(), top);

  CSkinListCtrl empty;
  QTest::keyClick(&empty, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(empty.NextSelectedRow(), -1);
}

TEST(SkinList, RowsKeepTheirTextsAndKeys) {
  CSkinListCtrl list;
  EXPECT_EQ(list.AppendRow({"a", "b", "c", "d"}, "k1"), 0);
  EXPECT_EQ(list.AppendRow({"e", "f", "g", "h"}, "k2"), 1);
  // Keys need not be unique: k1 is used twice, and the start row decides which of the two FindRow
  // returns.
  EXPECT_EQ(list.AppendRow({"i", "j", "k", "l"}, "k1"), 2);
  EXPECT_EQ(list.RowText(1, 3), "h");
  // Columns and rows out of range give an empty text, so callers cannot tell them from an empty
  // cell.
  EXPECT_EQ(list.RowText(1, 4), "");
  EXPECT_EQ(list.RowText(7, 0), "");
  EXPECT_EQ(list.FindRow("k1", 1), 2);
  EXPECT_EQ(list.FindRow("zz"), -1);
  list.DeleteRow(0);
  // A row that does not exist is ignored. After the first deletion the later rows have moved up by
  // one, so indexes kept from before no longer fit.
  list.DeleteRow(9);
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.RowKey(0), "k2");
  list.DeleteAllRows();
  EXPECT_EQ(list.RowCount(), 0);
}

TEST(SkinList, RowColoursForSelectedCurrentAndOtherRows) {
  ListFixture f;
  f.current = 1;
  f.list->SetRowSelected(0, true);
  // The list cannot notice that the variable behind its callback has changed, so it has to be
  // repainted before the new current row shows.
  f.list->viewport()->update();
  DrainEvents();
  const QImage shot = Render(f.list->viewport());
  const int rowHeight = f.list->visualItemRect(f.list->topLevelItem(0)).height();
  auto colourAt = [&](int row) { return shot.pixel(5, row * rowHeight + rowHeight / 2); };
  EXPECT_EQ(colourAt(0), qRgb(115, 123, 165));
  EXPECT_EQ(colourAt(1), qRgb(153, 216, 234));
  EXPECT_EQ(colourAt(2), qRgb(48, 38, 44));
}

TEST(SkinList, BarsDrawTheirPartsAndAThumbOnlyWhenTheListScrolls) {
  ListFixture f;
  // At row 20 of 40 the thumb covers 140 to 159. Row 150 then lies on it and row 100 on the track
  // above.
  f.list->ScrollRows(20);
  const QImage vertical = Render(f.list->VerticalBar());
  EXPECT_EQ(vertical.pixel(7, 2), qRgb(5, 5, 5)) << "top";
  EXPECT_EQ(vertical.pixel(7, 10), qRgb(7, 7, 7)) << "up arrow";
  EXPECT_EQ(vertical.pixel(7, 150), qRgb(250, 250, 250)) << "thumb at 140";
  EXPECT_EQ(vertical.pixel(7, 100), qRgb(9, 9, 9)) << "span";
  EXPECT_EQ(vertical.pixel(7, 285), qRgb(8, 8, 8)) << "down arrow";
  EXPECT_EQ(vertical.pixel(7, 297), qRgb(6, 6, 6)) << "bottom";
  // The columns fit: no horizontal thumb, the span shows instead.
  f.list->setColumnWidth(3, 150);
  DrainEvents();
  ASSERT_EQ(f.list->HorizontalLimit(), 0);
  const QImage horizontal = Render(f.list->HorizontalBar());
  EXPECT_EQ(horizontal.pixel(20, 7), qRgb(4, 4, 4));
  EXPECT_EQ(horizontal.pixel(5, 7), qRgb(1, 1, 1));
  EXPECT_EQ(horizontal.pixel(401 - 5, 7), qRgb(2, 2, 2));
}

TEST(SkinList, DropsGoToTheDropTarget) {
  // The path is valid only during the call: the view copies it.
  struct View : MessageRecorder {
    QStringList paths;
    std::intptr_t OnWindowMessage(int id, WParam w, LParam l) override {
      // For this message lParam is the address of a UTF-16 text. fromUtf16 makes a copy of its
      // own, so the path can be kept.
      if (id == WM_DROP_ITEM) paths << QString::fromUtf16(reinterpret_cast<const char16_t*>(l));
      return MessageRecorder::OnWindowMessage(id, w, l);
    }
  } view;
  struct DropList : CSkinListCtrl {
    using CSkinListCtrl::dropEvent;
  } list;
  list.setAcceptDrops(true);
  list.dropTarget = view.Handle();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(TestSourceDir())});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  list.dropEvent(&drop);
  ASSERT_EQ(view.received.size(), 3u);
  EXPECT_EQ(view.received[1].id, WM_DROP_ITEM);
  // The source folder is a directory, hence the 1.
  EXPECT_EQ(view.received[1].wParam, 1);
  EXPECT_EQ(view.paths, QStringList{TestSourceDir()});
}

TEST(SkinHeader, ClicksGoToTheNotifyTargetAndDividersDoNotMove) {
  ListFixture f;
  MessageRecorder view;
  f.list->Header()->notifyTarget = view.Handle();
  f.list->setHeaderLabels({"", "Type", "Date", "Name"});
  auto* header = f.list->Header();
  // The right end of column 2, 0 + 100 + 140 = 240 when the list is not scrolled sideways.
  // Pressing one pixel before it is where a normal header would start resizing the column.
  const int divider = header->sectionViewportPosition(2) + header->sectionSize(2);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider - 1, 5));
  QTest::mouseMove(header->viewport(), QPoint(divider + 60, 5));
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 60, 5));
  // A drag that resized the column would have made it about 60 wider. The next check covers a drag
  // that moved the column to another place.
  EXPECT_EQ(header->sectionSize(2), 140);
  EXPECT_EQ(header->visualIndex(2), 2);
  QTest::mousePress(header->viewport(), Qt::RightButton, {}, QPoint(30, 6));
  QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, QPoint(30, 6));
  DrainEvents();
  ASSERT_EQ(view.received.size(), 2u);
  EXPECT_EQ(view.received[0].id, WM_LIST_HEADER_CLICK);
  // The start image at the first column (the hidden one, so the next
  // column's span covers all but its first pixel), the end image closing
  // each column.
  const QImage shot = Render(header);
  EXPECT_EQ(shot.pixel(0, 10), qRgb(120, 0, 0));
  // The end image is 2 wide, so it covers the last two pixels before the divider. Twenty pixels
  // before it the span shows.
  EXPECT_EQ(shot.pixel(divider - 1, 10), qRgb(0, 0, 120));
  EXPECT_EQ(shot.pixel(divider - 20, 10), qRgb(60, 60, 60));
  // A click carries the point of the press within the header, y in the high 16 bits and x in the
  // low ones. The point of the release, 60 further on, is not used.
  EXPECT_EQ(view.received[0].lParam, (5 << 16) | (divider - 1));
  EXPECT_EQ(view.received[1].id, WM_LIST_CONTEXT_MENU);
  const QPoint screen = header->viewport()->mapToGlobal(QPoint(30, 6));
  // The context menu message carries screen coordinates instead, so a menu can be opened at that
  // point directly.
  EXPECT_EQ(view.received[1].lParam, (screen.y() << 16) | screen.x());
  EXPECT_EQ(header->height(), 22) << "as high as its images";
}

}  // namespace
