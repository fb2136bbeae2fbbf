#pragma once
// The list panel's arithmetic: where its pieces go for a panel size, the
// panel's rectangle at the end of a resize drag, and the list's columns.
#include <QFontMetrics>
#include <QRect>
#include <array>

#include "recordings/recording_list.h"

struct ListPanelSkin {
  QRect panel;       // kListPanel: the skin size (w0 x h0)
  QRect list;        // kList
  QRect background;  // kListBackground
  QRect bar;         // kListBar
};

struct ListPanelLayout {
  QRect background, bar, list;
};

// For a client of w x h; barHeight: the bottom bar's current height.
ListPanelLayout LayoutListPanel(const ListPanelSkin& skin, int w, int h, int barHeight);

// The panel's rectangle at the end of a drag of its edge `edge` (10..17) to
// `outline`: its left stays, its width is the skin width, and a height below
// the skin height is made the skin height by moving the bottom (for the
// bottom edges) or the top (the others).
QRect FinishListPanelResize(const QRect& outline, int edge, const ListPanelSkin& skin);

// The list's columns: hidden, type, date and time, file name.
using ListColumnWidths = std::array<int, kRecordingListColumns>;
inline constexpr int kTypeColumnMin = 100, kDateColumnWidth = 140, kNameColumnWidth = 170;
inline constexpr int kNameColumnMin = 80;
// What a cell adds to its text: its side margins, the grid line, a pixel to spare.
inline constexpr int kCellTextMargin = 8;

// The widest text the type column shows in any language: the row labels of
// every language and the column's heading in `language`.
int WidestTypeText(const QFontMetrics& metrics, std::uint16_t language);

// The type column fits `widestType` (never narrower than kTypeColumnMin),
// the date column keeps its width and the name column keeps its own while
// all fit in `available` (the list's width without its vertical bar); when
// they do not, the name column narrows first, down to kNameColumnMin, then
// the type column.
ListColumnWidths FitListColumns(int widestType, int available);
