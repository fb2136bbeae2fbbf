#include "skin/local_strings.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace {

// Every string number the program uses.
const int kStringNumbers[] = {160, 161, 162, 165, 166, 169, 170, 171, 175, 176, 177, 178, 179,
                              180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 192, 193, 194,
                              195, 196, 197, 198, 199, 200, 201, 202, 205, 210, 212, 213, 214,
                              215, 227, 232, 235, 236, 237, 238, 240, 241, 242, 250};
const std::uint16_t kLanguages[] = {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian};

class LocalStrings : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }
  void TearDown() override { UnloadStringBundle(); }
};

TEST_F(LocalStrings, EveryNumberHasATextInEveryLanguage) {
  for (auto lang : kLanguages) {
    for (int n : kStringNumbers) EXPECT_FALSE(LoadLocalString(n, lang).trimmed().isEmpty()) << n << " in " << lang;
  }
}

TEST_F(LocalStrings, LanguagesDifferAndEscapesBecomeLineBreaks) {
  EXPECT_EQ(LoadLocalString(183, kLangEnglish), "Play");
  EXPECT_NE(LoadLocalString(183, kLangJapanese), LoadLocalString(183, kLangEnglish));
  EXPECT_NE(LoadLocalString(183, kLangKorean), LoadLocalString(183, kLangRussian));
  EXPECT_TRUE(LoadLocalString(210, kLangEnglish).contains('\n'));
}

TEST_F(LocalStrings, MissingEntriesAndLanguagesGiveEmptyTexts) {
  EXPECT_TRUE(LoadLocalString(99999, kLangEnglish).isEmpty());
  EXPECT_TRUE(LoadLocalString(183, 1031).isEmpty());
}

TEST_F(LocalStrings, TheMapNoticeIsAPngPicture) {
  const QByteArray png = LoadBundlePicture(327);
  ASSERT_GT(png.size(), 100);
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  EXPECT_TRUE(LoadBundlePicture(328).isEmpty());
}

TEST(StringBundle, AMissingOrUnreadableBundleLoadsNothing) {
  EXPECT_FALSE(LoadStringBundle("/nonexistent/RoavixRes.rcc"));
  EXPECT_FALSE(StringBundleLoaded());
  EXPECT_TRUE(LoadLocalString(183, kLangEnglish).isEmpty());
  EXPECT_FALSE(LoadStringBundle(TestSourceDir() + "/CMakeLists.txt"));  // not a bundle
  EXPECT_FALSE(StringBundleLoaded());
}

TEST(UiLanguage, FollowsTheLocaleForThreeLanguagesElseEnglish) {
  const struct {
    const char* locale;
    std::uint16_t language;
  } cases[] = {
      {"ja_JP.UTF-8", 1041}, {"ja", 1041},    {"ko-KR", 1042},      {"ru_RU.KOI8-R", 1049},
      {"ru_UA", 1049},       {"en_US", 1033}, {"de_DE.UTF-8", 1033}, {"zh_CN", 1033},
      {"C", 1033},           {"", 1033},      {"sr_RS@latin", 1033},
  };
  for (const auto& c : cases) EXPECT_EQ(UiLanguageForLocale(c.locale), c.language) << c.locale;
}

}  // namespace
