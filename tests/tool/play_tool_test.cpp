// roavix-tool play as a script sees it: the exit code and its reason, the
// renderer's diagnostics only when asked for, and the seeks' report.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "engine/damaged_recordings.h"
#include "engine/engine_test_support.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

QProcessEnvironment PlayEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "dummy");
  env.remove("QT_LOGGING_RULES");
  return env;
}

ProcessRun Play(const QStringList& args) {
  return RunProgram(TestBinFile("roavix-tool"), QStringList{"play"} + args, 60000, PlayEnvironment());
}

TEST(PlayToolTest, ExitCodeAndMessages) {
  struct Case {
    const char* what;
    QStringList args;
    int exitCode;
    const char* inErrors;     // must be on stderr ("" for nothing)
    const char* notInErrors;  // must not be
  };
  const QString tone = FixtureFile("tone.mp4");
  const Case cases[] = {
      {"a recording", {tone, "--seconds", "0.5"}, 0, "", "hr = "},
      {"with --verbose", {tone, "--seconds", "0.5", "--verbose"}, 0, "[0] hr = 0x", "no picture"},
      {"no pictures", {FixtureFile("soundonly.mp4")}, 1, "without showing a picture", "hr = "},
  };
  for (const Case& c : cases) {
    const ProcessRun run = Play(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.constData();
    EXPECT_TRUE(run.err.contains(c.inErrors)) << c.what << ": " << run.err.constData();
    EXPECT_FALSE(run.err.contains(c.notInErrors)) << c.what << ": " << run.err.constData();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(report["picturesShown"].toInt() > 0, c.exitCode == 0) << c.what;
  }
}

// A recording that ends early ends the play at once, with the reason.
TEST(PlayToolTest, DamagedRecordingsEndWithTheirReason) {
  QFile source(FixtureFile("faststart.mp4"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray whole = source.readAll();
  QTemporaryDir dir;
  struct Case {
    Damage damage;
    int exitCode;
    const char* inErrors;
  };
  const Case cases[] = {
      {Damage::kUndecodable, 1, "ended without showing a picture"},
      {Damage::kHeaderAnd4KiB, 1, "ended without showing a picture"},
      {Damage::kCutShort, 0, "of its stated 3.0 s (its data ends early)"},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString("%1.mp4").arg(static_cast<int>(c.damage)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DamagedCopy(whole, c.damage));
    file.close();
    const ProcessRun run = Play({path});
    EXPECT_EQ(run.exitCode, c.exitCode) << path.toStdString() << ": " << run.err.constData();
    EXPECT_TRUE(run.err.contains(c.inErrors)) << path.toStdString() << ": " << run.err.constData();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    EXPECT_TRUE(report["endSeen"].toBool()) << path.toStdString();
    EXPECT_FALSE(report["readError"].toBool()) << path.toStdString();
  }
}

// SIGTERM ends a play as it ends any program (the sound library must not
// take it over).
TEST(PlayToolTest, TerminationSignalEndsThePlay) {
  QProcess process;
  process.setProcessEnvironment(PlayEnvironment());
  process.start(TestBinFile("roavix-tool"), {"play", FixtureFile("ten.mp4")});
  ASSERT_TRUE(process.waitForStarted());
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // well into its 10 s
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(5000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by the signal
}

TEST(PlayToolTest, SeeksWhilePlayingAreReported) {
  const ProcessRun run = Play({FixtureFile("bframes.mp4"), "--seek-at", "0.6,0.2", "--seek-every", "0.3"});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QJsonObject seeks = QJsonDocument::fromJson(run.out).object()["seeks"].toObject();
  EXPECT_EQ(seeks["failures"].toInt(), 0);
  const QJsonArray list = seeks["list"].toArray();
  ASSERT_EQ(list.size(), 2);
  for (const QJsonValue& value : list) {
    const QJsonObject seek = value.toObject();
    const double target = seek["target"].toDouble();
    EXPECT_GE(seek["firstPts"].toDouble(), target - 0.101) << target;
    EXPECT_LE(seek["firstPts"].toDouble(), target + 1.0 / 30 + 0.001) << target;
    EXPECT_GT(seek["latencyMs"].toDouble(), 0) << target;
  }
}

}  // namespace
