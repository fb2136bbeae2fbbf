#include <gtest/gtest.h>

#include "recordings/list_panel/list_panel_layout.h"

#include <QFont>
#include <algorithm>

#include "skin/local_strings.h"
#include "support/test_paths.h"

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

TEST(ListColumns, TheTypeColumnFitsItsTextAndTheNameColumnGivesWayFirst) {
  struct Case {
    int widestType, available;
    ListColumnWidths widths;
  } cases[] = {
      {40, 480, {0, 100, 140, 170}},   // short labels: the usual widths
      {112, 480, {0, 120, 140, 170}},  // a long label widens the type column only
      {112, 400, {0, 120, 140, 140}},  // too little room: the name column narrows
      {112, 330, {0, 110, 140, 80}},   // the name column at its least: the type column narrows
      {112, 200, {0, 100, 140, 80}},   // never below the least widths
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitListColumns(c.widestType, c.available), c.widths) << c.widestType << " in " << c.available;
}

TEST(ListColumns, TheWidestTypeTextIsTheLongestLabelOfAnyLanguage) {
  ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
  QFont font("Arial");
  font.setPixelSize(15);
  const QFontMetrics metrics(font);
  int longest = 0;
  for (const std::uint16_t lang : {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian}) {
    for (const int number : {165, 166}) {
      ASSERT_FALSE(LoadLocalString(number, lang).isEmpty());
      longest = std::max(longest, metrics.horizontalAdvance(LoadLocalString(number, lang)));
    }
  }
  for (const std::uint16_t lang : {kLangEnglish, kLangRussian}) EXPECT_EQ(WidestTypeText(metrics, lang), longest);
  // At the panel's size the Russian read-only label is seen whole.
  const ListColumnWidths widths = FitListColumns(WidestTypeText(metrics, kLangRussian), 480);
  EXPECT_GE(widths[1] - 6, metrics.horizontalAdvance(LoadLocalString(166, kLangRussian)));
  EXPECT_EQ(widths[3], kNameColumnWidth);
  UnloadStringBundle();
}

}  // namespace
