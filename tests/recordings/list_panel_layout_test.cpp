#include <gtest/gtest.h>

#include "recordings/list_panel/list_panel_layout.h"

namespace {

const ListPanelSkin kSkin{QRect(0, 0, 512, 340), QRect(8, 8, 496, 280), QRect(0, 0, 512, 300),
                          QRect(0, 300, 512, 40)};

TEST(ListPanelLayout, ATallerPanelGrowsTheListAndKeepsTheBarAtTheBottom) {
  const ListPanelLayout l = LayoutListPanel(kSkin, 512, 440, 40);
  EXPECT_EQ(l.list, QRect(8, 8, 496, 380));
  EXPECT_EQ(l.bar, QRect(0, 400, 512, 40));
  EXPECT_EQ(l.background, QRect(0, 0, 512, 400));
  EXPECT_EQ(LayoutListPanel(kSkin, 512, 340, 40).list, kSkin.list);
}

TEST(ListPanelLayout, AResizeKeepsTheSkinWidthAndAtLeastTheSkinHeight) {
  struct Case {
    QRect outline;
    int edge;
    QRect result;
  } cases[] = {
      {QRect(100, 700, 512, 200), 15, QRect(100, 700, 512, 340)},  // bottom above the skin height: top stays
      {QRect(100, 700, 512, 200), 12, QRect(100, 560, 512, 340)},  // top dragged down: bottom stays
      {QRect(60, 700, 552, 400), 10, QRect(60, 700, 512, 400)},    // left edge: moved sideways, same width
      {QRect(100, 700, 512, 500), 17, QRect(100, 700, 512, 500)},
  };
  for (const Case& c : cases) EXPECT_EQ(FinishListPanelResize(c.outline, c.edge, kSkin), c.result) << c.edge;
}

}  // namespace
