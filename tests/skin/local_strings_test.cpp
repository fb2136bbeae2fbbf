#include "skin/local_strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/special_files.h"

namespace {

// Every string number the program uses.
const int kStringNumbers[] = {160, 161, 162, 165, 166, 169, 170, 171, 175, 176, 177, 178, 179,
                              180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 192, 193, 194,
                              195, 196, 197, 198, 199, 200, 201, 202, 205, 210, 212, 213, 214,
                              215, 227, 232, 235, 236, 237, 238, 240, 241, 242, 243, 250};
const std::uint16_t kLanguages[] = {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian};

class LocalStrings : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }
  void TearDown() override { UnloadStringBundle(); }
};

TEST_F(LocalStrings, EveryNumberHasATextInEveryLanguage) {
  for (auto lang : kLanguages) {
    // Trimmed first, so a text of nothing but white space counts as missing.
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
  // A language without texts does not fall back to English; that choice belongs to
  // UiLanguageForLocale.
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
  // This file exists, so here it is the content that is refused, not the path.
  EXPECT_FALSE(LoadStringBundle(TestSourceDir() + "/CMakeLists.txt"));  // not a bundle
  EXPECT_FALSE(StringBundleLoaded());
}

// Whatever lies in the bundle's place is refused with its reason, at once.
TEST(StringBundle, AFileThatIsNoBundleIsRefusedWithItsReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir root(dir.path());
  ASSERT_TRUE(PutSpecialFile(root.filePath("pipe"), SpecialFile::NamedPipe));
  ASSERT_TRUE(PutSpecialFile(root.filePath("zero"), SpecialFile::DeviceLink));
  ASSERT_TRUE(PutSpecialFile(root.filePath("giant"), SpecialFile::SparseTerabyte));
  auto write = [&root](const char* name, const QByteArray& bytes) {
    QFile file(root.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  QFile real(TestBinFile(StringBundleFileName()));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  const QByteArray bundle = real.readAll();
  write("header", bundle.left(20));  // offsets that point past its end
  QByteArray badVersion = bundle;
  badVersion[7] = 9;
  write("version", badVersion);
  const std::pair<const char*, const char*> cases[] = {
      {"pipe", "not a regular file (a named pipe)"}, {"zero", "not a regular file (a device)"},
      {"giant", "too large"},                        {"header", "not a resource file"},
      {"version", "not a resource file"},
  };
  for (const auto& [name, reason] : cases) {
    QString error;
    EXPECT_FALSE(LoadStringBundle(root.filePath(name), &error)) << name;
    EXPECT_TRUE(error.startsWith(reason)) << name << ": " << error.toStdString();
    EXPECT_FALSE(StringBundleLoaded()) << name;
  }
  QString error;
  write("copy", bundle);
  EXPECT_TRUE(LoadStringBundle(root.filePath("copy"), &error)) << error.toStdString();
  EXPECT_EQ(LoadLocalString(183, kLangEnglish), "Play");
  UnloadStringBundle();
}

TEST(UiLanguage, FollowsTheLocaleForThreeLanguagesElseEnglish) {
  // The language part decides and the country does not: ru_UA gives 1049 like ru_RU, while an
  // empty name or an unsupported language ends at 1033.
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
