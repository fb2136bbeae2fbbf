// The README's roavix-tool examples, run as written: the command lines of its
// example block, each by bash in a folder that holds a small demo card made
// by the recording writer (demo/card) and the built programs (build/bin).
// Each command's exit code and one fact of its output are checked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "support/test_files.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

// The lines of the README's code block that holds the roavix-tool examples.
QStringList ExampleLines() {
  QFile readme(QDir(TestSourceDir()).filePath("README.md"));
  if (!readme.open(QIODevice::ReadOnly)) return {};
  QStringList block;
  bool inBlock = false;
  for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
    if (line.startsWith("```")) {
      if (inBlock && block.join('\n').contains("roavix-tool catalogue")) return block;
      inBlock = !inBlock;
      block.clear();
    } else if (inBlock && !line.trimmed().isEmpty()) {
      block << line;
    }
  }
  return {};
}

// The roavix-tool subcommand of a line, or its first word for other programs.
QString CommandOf(const QString& line) {
  const QStringList words = line.split(' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  return words[0].endsWith("roavix-tool") && words.size() > 1 ? words[1] : words[0];
}

class ReadmeExamples : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = QDir(dir.path());
    ASSERT_TRUE(root.mkpath("demo/card"));
    ASSERT_TRUE(root.mkpath("build"));
    ASSERT_TRUE(QFile::link(TestBinDir(), root.filePath("build/bin")));
    // The demo's road in haze, 12 s at 9 Mbit/s: above the probe's 10 MiB,
    // long enough for a picture at 10 s, and for a repair that needs many key
    // frames. Its media data is also the card's unfinished recording.
    const ProcessRun writer = RunProgram(
        ROAVIX_CAMERA_WRITER,
        {"--cache", ROAVIX_ENCODE_CACHE, "--scene", "road", "--seconds", "12", "--bitrate", "9000000",
         "--start", "2014-01-01T09:00:00", root.filePath("demo/card/0101090000012.mp4"),
         "--unfinished", root.filePath("demo/card/0101090200012.mp4")},
        300000);
    ASSERT_EQ(writer.exitCode, 0) << writer.err.constData();
  }

  ProcessRun Bash(const QString& line) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    return RunProgram("bash", {"-c", line}, 120000, env, root.path());
  }

  QByteArray Read(const QString& name) const { return Bytes(root.filePath(name)); }

  // One fact of each command's output; the exit code was 0.
  void CheckOutput(const QString& command, const ProcessRun& run) {
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    if (command == "catalogue") {
      QStringList keys;
      for (const auto& row : json["rows"].toArray()) keys << row.toObject()["key"].toString();
      EXPECT_TRUE(keys.contains("0101090000012.mp4")) << run.out.constData();
    } else if (command == "track") {
      EXPECT_EQ(Read("drive.gpx").count("<trkpt"), 12);
    } else if (command == "repair") {
      EXPECT_EQ(json["backup"].toString(), root.filePath("demo/card/original_0101090200012.mp4"));
      const ProcessRun decode = RunProgram(
          "ffmpeg", {"-nostdin", "-v", "error", "-i", root.filePath("demo/card/0101090200012.mp4"), "-f", "null", "-"});
      EXPECT_EQ(decode.exitCode, 0);
      EXPECT_TRUE(decode.err.isEmpty()) << decode.err.constData();
    } else if (command == "ffmpeg") {
      EXPECT_TRUE(Read("snapshot.jpg").startsWith("\xff\xd8"));
    } else if (command == "defog") {
      EXPECT_EQ(QImageReader(root.filePath("clear.png")).size(), QImageReader(root.filePath("snapshot.jpg")).size());
      EXPECT_EQ(QImageReader(root.filePath("clear.png")).format(), "png");
    } else if (command == "play") {
      EXPECT_GT(json["picturesShown"].toInt(), 0) << run.out.constData();
    }
  }

  QTemporaryDir dir;
  QDir root;
};

TEST_F(ReadmeExamples, EveryExampleRunsAsWritten) {
  const QStringList lines = ExampleLines();
  ASSERT_FALSE(lines.isEmpty()) << "no roavix-tool example block in README.md";
  std::set<QString> seen;
  for (const QString& line : lines) {
    SCOPED_TRACE(line.toStdString());
    const QString command = CommandOf(line);
    seen.insert(command);
    const ProcessRun run = Bash(line);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    CheckOutput(command, run);
  }
  for (const char* expected : {"catalogue", "track", "repair", "ffmpeg", "defog", "play"})
    EXPECT_TRUE(seen.count(expected)) << expected << " is no longer among the README's examples";
}

}  // namespace
