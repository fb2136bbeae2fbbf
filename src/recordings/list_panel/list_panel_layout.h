#pragma once
// The list panel's arithmetic: where its pieces go for a panel size, and the
// panel's rectangle at the end of a resize drag.
#include <QRect>

struct ListPanelSkin {
  QRect panel;       // 0x100000cd: the skin size (w0 x h0)
  QRect list;        // 0x10000006
  QRect background;  // 0x100000c8
  QRect bar;         // 0x100000c9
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
