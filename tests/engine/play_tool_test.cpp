// roavix-tool play as a script sees it: the exit code and its reason, the
// renderer's diagnostics only when asked for, and the seeks' report.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine_test_support.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

ProcessRun Play(const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "dummy");
  // Rules inherited from the caller's environment could change which diagnostics reach stderr and
  // so decide the checks for "hr = ".
  env.remove("QT_LOGGING_RULES");
  return RunProgram(TestBinFile("roavix-tool"), QStringList{"play"} + args, 60000, env);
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
    // An empty string is contained in any output, so rows with "" demand nothing here.
    EXPECT_TRUE(run.err.contains(c.inErrors)) << c.what << ": " << run.err.constData();
    EXPECT_FALSE(run.err.contains(c.notInErrors)) << c.what << ": " << run.err.constData();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    // Output that is not a JSON object reads as zero pictures. A run with exit code 0 must
    // therefore print a real report, while a failing one may print none.
    EXPECT_EQ(report["picturesShown"].toInt() > 0, c.exitCode == 0) << c.what;
  }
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
    // The first picture may lie up to 0.1 s before the target or one picture interval at 30 per
    // second after it, each with 1 ms for rounding. A target of 1.8 s accepts about 1.699 to 1.834
    // s.
    EXPECT_GE(seek["firstPts"].toDouble(), target - 0.101) << target;
    EXPECT_LE(seek["firstPts"].toDouble(), target + 1.0 / 30 + 0.001) << target;
    // The latency has no upper limit here, since it depends on the machine; it only has to have
    // been measured.
    EXPECT_GT(seek["latencyMs"].toDouble(), 0) << target;
  }
}

}  // namespace
