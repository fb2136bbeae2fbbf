// roavix-tool skin-sheet over the archive beside the program.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace {

struct ToolRun {
  int exitCode = -1;
  QByteArray out, err;
};

ToolRun Tool(const QStringList& args, const QString& language = {}) {
  QProcess tool;
  if (!language.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(name);
    env.insert("LANG", language);
    tool.setProcessEnvironment(env);
  }
  tool.start(TestBinFile("roavix-tool"), QStringList{"skin-sheet"} + args);
  ToolRun run;
  if (!tool.waitForFinished(60000)) return run;
  run.exitCode = tool.exitCode();
  run.out = tool.readAllStandardOutput();
  run.err = tool.readAllStandardError();
  return run;
}

TEST(SkinSheet, DrawsEveryItemAndImageOfTheArchive) {
  QTemporaryDir dir;
  const QString out = dir.filePath("sheet.png");
  const ToolRun run = Tool({out});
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
    const ToolRun run = Tool({dir.filePath("sheet.png")}, language);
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
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("usage: skin-sheet OUT.png"));
  }
  EXPECT_NE(Tool({"/nonexistent/folder/sheet.png"}).exitCode, 0);
}

}  // namespace
