// roavix-tool skin-sheet over the archive beside the program.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "skin/archive_fixture.h"
#include "support/special_files.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

ProcessRun Tool(const QStringList& args, const QString& language = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!language.isEmpty()) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(name);
    env.insert("LANG", language);
  }
  return RunProgram(TestBinFile("roavix-tool"), QStringList{"skin-sheet"} + args, 60000, env);
}

TEST(SkinSheet, DrawsEveryItemAndImageOfTheArchive) {
  QTemporaryDir dir;
  const QString out = dir.filePath("sheet.png");
  const ProcessRun run = Tool({out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(run.out).object();
  // The shipped skin: 71 items, 281 images (none missing).
  EXPECT_EQ(result["items"].toInt(), 71);
  EXPECT_EQ(result["images"].toInt(), 281);
  const QImage sheet(out);
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet.width(), result["width"].toInt());
  EXPECT_EQ(sheet.height(), result["height"].toInt());
}

// The language of the strings follows the user's language: Japanese, Korean
// and Russian have their own, every other language gets English.
TEST(SkinSheet, TheUserInterfaceLanguageFollowsTheUser) {
  QTemporaryDir dir;
  const std::pair<const char*, int> cases[] = {
      {"de_DE.UTF-8", 1033}, {"ja_JP.UTF-8", 1041}, {"ru_RU.UTF-8", 1049}};
  for (const auto& [language, id] : cases) {
    const ProcessRun run = Tool({dir.filePath("sheet.png")}, language);
    ASSERT_EQ(run.exitCode, 0) << language;
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(result["uiLanguage"].toInt(), id) << language;
    EXPECT_EQ(result["skinFolder"].toString(), "skin");
  }
}

TEST(SkinSheet, BadArgumentsAreRefused) {
  QTemporaryDir dir;
  for (const QStringList& args : {QStringList{}, QStringList{dir.filePath("sheet.jpg")},
                                  QStringList{dir.filePath("a.png"), dir.filePath("b.png")}}) {
    const ProcessRun run = Tool(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("usage: skin-sheet OUT.png"));
  }
  EXPECT_NE(Tool({"/nonexistent/folder/sheet.png"}).exitCode, 0);
}

// A copy of the tool beside an archive whose skin description is damaged (a
// rectangle that cannot be drawn, XML that is not whole, no component):
// refused with the reason, no sheet written.
TEST(SkinSheet, ADamagedSkinDescriptionIsRefusedWithItsReason) {
  struct Case {
    QByteArray skin;
    const char* reason;
  };
  const Case cases[] = {
      {"<component><item><type>dummy</type><id>1000001e</id><location><x>0</x><y>0</y></location>"
       "<size><width>2147483647</width><height>720</height></size></item></component>",
       "skin description is damaged (skin item 1000001e: width 2147483647"},
      {"<component>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000) + "</component>",
       "skin description is damaged (not well-formed XML: XML_ELEMENT_DEPTH_EXCEEDED"},
      {"<skin/>", "skin description is damaged (no component element)"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QDir beside(dir.path());
    ASSERT_TRUE(QFile::copy(TestBinFile("roavix-tool"), beside.filePath("roavix-tool")));
    ASSERT_TRUE(QFile::copy(TestBinFile("RoavixRes.rcc"), beside.filePath("RoavixRes.rcc")));
    const QByteArray key = fixture::KeyFileText('d');
    fixture::WriteFile(beside, "ResStorage.key", key);
    ASSERT_TRUE(fixture::WriteArchive(beside.filePath("ResStorage.res"),
                                      {{"cfg/cfg.xml", "<cfg><skin0>skin</skin0></cfg>"}, {"skin/skin.xml", c.skin}},
                                      fixture::PasswordOf(key)));
    const QString out = beside.filePath("sheet.png");
    const ProcessRun run = RunProgram(beside.filePath("roavix-tool"), {"skin-sheet", out}, 60000);
    EXPECT_NE(run.exitCode, 0) << c.reason;
    EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << c.reason;
  }
}

// A named pipe or a link to a device in place of the key: refused at once,
// naming the key file and what it is.
TEST(SkinSheet, AKeyThatIsNoFileIsRefusedByName) {
  QTemporaryDir dir;
  const QDir beside(dir.path());
  for (const char* name : {"roavix-tool", "RoavixRes.rcc", "ResStorage.res"})
    ASSERT_TRUE(QFile::copy(TestBinFile(name), beside.filePath(name))) << name;
  const QString key = beside.filePath("ResStorage.key");
  const std::pair<SpecialFile, const char*> cases[] = {{SpecialFile::NamedPipe, "not a regular file (a named pipe)"},
                                                       {SpecialFile::DeviceLink, "not a regular file (a device)"}};
  for (const auto& [kind, reason] : cases) {
    QFile::remove(key);
    ASSERT_TRUE(PutSpecialFile(key, kind));
    const ProcessRun run =
        RunProgram(beside.filePath("roavix-tool"), {"skin-sheet", beside.filePath("sheet.png")}, 30000);
    EXPECT_EQ(run.exitCode, 2) << reason;
    EXPECT_TRUE(run.err.contains(QFile::encodeName(key) + " gives no password: " + reason)) << run.err.toStdString();
  }
}

}  // namespace
