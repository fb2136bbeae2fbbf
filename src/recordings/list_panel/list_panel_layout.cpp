/*
 * Turns skin rectangles, the current size and measured text into geometry, without keeping any
 * state, so the panel can call it at each step of a resize.
 */
#include "recordings/list_panel/list_panel_layout.h"

#include <algorithm>

#include "skin/local_strings.h"

namespace {

constexpr int kTypeHeading = 161, kTypeNormal = 165, kTypeReadOnly = 166;

}  // namespace

ListPanelLayout LayoutListPanel(const ListPanelSkin& skin, int w, int h, int barHeight) {
  ListPanelLayout out;
  out.background = QRect(0, 0, w, h - barHeight);
  out.bar = QRect(0, h - barHeight, w, barHeight);
  // The list takes the whole change in height: with a skin panel 300 high and a skin list 200
  // high, a panel of 350 gives a list of 250.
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

int WidestTypeText(const QFontMetrics& metrics, std::uint16_t language) {
  int widest = metrics.horizontalAdvance(LoadLocalString(kTypeHeading, language));
  for (const std::uint16_t lang : {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian})
    for (const int number : {kTypeNormal, kTypeReadOnly})
      widest = std::max(widest, metrics.horizontalAdvance(LoadLocalString(number, lang)));
  return widest;
}

// With 120 for the widest text and 300 available, type asks for 128, name is raised from 32 to 80,
// and type then ends at 100. Both minimums hold even though the sum, 320, exceeds the space.
ListColumnWidths FitListColumns(int widestType, int available) {
  int type = std::max(kTypeColumnMin, widestType + kCellTextMargin);
  int name = std::clamp(available - type - kDateColumnWidth, kNameColumnMin, kNameColumnWidth);
  type = std::max(kTypeColumnMin, std::min(type, available - kDateColumnWidth - name));
  return {0, type, kDateColumnWidth, name};
}
