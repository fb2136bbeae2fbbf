#include "recordings/list_panel/list_panel_layout.h"

ListPanelLayout LayoutListPanel(const ListPanelSkin& skin, int w, int h, int barHeight) {
  ListPanelLayout out;
  out.background = QRect(0, 0, w, h - barHeight);
  out.bar = QRect(0, h - barHeight, w, barHeight);
  out.list = QRect(skin.list.x(), skin.list.y(), skin.list.width(), skin.list.height() + (h - skin.panel.height()));
  return out;
}

QRect FinishListPanelResize(const QRect& outline, int edge, const ListPanelSkin& skin) {
  const int h0 = skin.panel.height();
  int top = outline.y(), bottom = outline.y() + outline.height();
  if (bottom - top < h0) {
    if (edge == 15 || edge == 16 || edge == 17)
      bottom = top + h0;
    else
      top = bottom - h0;
  }
  return QRect(outline.x(), top, skin.panel.width(), bottom - top);
}
