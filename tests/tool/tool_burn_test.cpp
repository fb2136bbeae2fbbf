// Clips with the captions burned in, on two recordings of the camera writer
// that follow each other: the clip decodes, spans the marks within a
// picture, carries the captions in the viewer's unit and clock, is
// defogged when asked, and leaves nothing behind when refused or cancelled.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/test_process.h"
#include "tool/tool_run.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kFrame = 1001 / 30000.0;

// The rows of the captions (canvas rows 615 to 720) and the rows above them.
struct Rows {
  int top, bottom;
};
constexpr Rows kCaptionRows{925, kHeight}, kUpperRows{0, 900};

class BurnCard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    card = new QTemporaryDir;
    const struct { const char* name; const char* start; int offset; } recordings[] = {
        {"0101123000011.mp4", "2014-01-01T12:30:00", 0},
        {"0101123000012.mp4", "2014-01-01T12:30:06", 6},
        {"20140101_123300.avi", "2014-01-01T12:33:00", 0},
    };
    for (const auto& r : recordings) {
      const ProcessRun writer =
          RunProgram(ROAVIX_CAMERA_WRITER, {"--cache", ROAVIX_ENCODE_CACHE, "--start", r.start, "--drive-offset",
                                            QString::number(r.offset), card->filePath(r.name)},
                     300000);
      ASSERT_EQ(writer.exitCode, 0) << writer.err.constData();
    }
  }
  static void TearDownTestSuite() { delete card; }
  static QStringList Both() { return {card->filePath("0101123000011.mp4"), card->filePath("0101123000012.mp4")}; }
  static QTemporaryDir* card;

  static ProcessRun Export(const QStringList& args, const QByteArray& settings = {}) {
    return ToolWithSettings(QStringList{"export"} + args, settings);
  }
};
QTemporaryDir* BurnCard::card = nullptr;

double StreamSeconds(const QString& file, const char* stream) {
  const ProcessRun probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                                  "stream=duration", "-of", "csv=p=0", file});
  return probe.exitCode == 0 ? probe.out.trimmed().toDouble() : -1;
}

// The luma of the picture shown at `seconds`.
QByteArray Luma(const QString& file, double seconds) {
  const ProcessRun run = RunProgram("ffmpeg", {"-v", "error", "-ss", QString::number(seconds, 'f', 4), "-i", file,
                                               "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  return run.exitCode == 0 && run.out.size() == kWidth * kHeight ? run.out : QByteArray();
}

// How many pixels of the rows differ by more than a re-encode does.
int Differing(const QByteArray& a, const QByteArray& b, Rows rows) {
  int count = 0;
  for (int i = rows.top * kWidth; i < rows.bottom * kWidth; ++i)
    count += std::abs(int(std::uint8_t(a[i])) - int(std::uint8_t(b[i]))) > 48;
  return count;
}

// Across the join and within one recording: the clip decodes without an
// error, its pictures and sound last the marks' span within a picture, and
// its captions lie where the viewer draws them, over a picture that is
// otherwise the recording's.
TEST_F(BurnCard, ABurnedClipSpansTheMarksAndCarriesTheCaptions) {
  const struct { double from, to; int files; } cases[] = {{4.2, 5.9, 2}, {1.0, 2.5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    QTemporaryDir work;
    const QString out = work.filePath("clip.mp4");
    const ProcessRun run = Export(Both().mid(0, c.files) + QStringList{"--from", QString::number(c.from), "--to",
                                                                       QString::number(c.to), "--burn", out});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("export: 100%")) << run.err.constData();
    const ProcessRun decode = RunProgram("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.err, QByteArray());
    const double span = c.to - c.from;
    EXPECT_LE(std::abs(StreamSeconds(out, "v:0") - span), kFrame);
    EXPECT_LE(std::abs(StreamSeconds(out, "a:0") - span), 0.03);
    EXPECT_TRUE(QFile::exists(work.filePath("clip.gpx")));

    const double at = 0.5;  // into the clip; in the recording it is the same picture
    const double source = c.from + at - (c.from >= 5.005 ? 5.005 : 0);
    const QByteArray burned = Luma(out, at), recorded = Luma(Both()[c.from >= 5.005 ? 1 : 0], source);
    ASSERT_FALSE(burned.isEmpty());
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_GT(Differing(burned, recorded, kCaptionRows), 5000);
    EXPECT_LT(Differing(burned, recorded, kUpperRows), 500);
  }
}

// The captions follow the viewer's speed unit and clock offset; the defog
// changes the whole picture.
TEST_F(BurnCard, TheCaptionsFollowTheSettingsAndTheDefogChangesThePicture) {
  QTemporaryDir work;
  const QStringList marks = {Both()[0], "--from", "1", "--to", "1.6", "--burn"};
  const ProcessRun plain = Export(marks + QStringList{work.filePath("plain.mp4")});
  ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
  const QByteArray base = Luma(work.filePath("plain.mp4"), 0.3);
  ASSERT_FALSE(base.isEmpty());
  const struct {
    const char* name;
    QStringList args;
    QByteArray settings;
    bool captionsChange, pictureChanges;
  } cases[] = {
      {"mph", {}, "[State]\nspeedUnit=mph\n", true, false},
      {"clock", {}, "[Settings]\nGps\\clockOffset=0\n", true, false},
      {"defog", {"--defog", "9"}, {}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = work.filePath(QString(c.name) + ".mp4");
    const ProcessRun run = Export(marks + c.args + QStringList{out}, c.settings);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QByteArray luma = Luma(out, 0.3);
    ASSERT_FALSE(luma.isEmpty());
    EXPECT_EQ(Differing(luma, base, kCaptionRows) > 300, c.captionsChange);
    EXPECT_EQ(Differing(luma, base, kUpperRows) > 100000, c.pictureChanges);
  }
}

// Defogged several pictures at once, across the join, the clip's pictures
// are bit for bit those of a defog one picture at a time, in their order.
TEST_F(BurnCard, TheDefogPoolGivesThePicturesOfOneAtATime) {
  QTemporaryDir work;
  QList<QByteArray> pictures;
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    qputenv("ROAVIX_BURN_THREADS", threads);
    const QString out = work.filePath(QString("defog%1.mp4").arg(threads));
    const ProcessRun run =
        Export(Both() + QStringList{"--from", "5.7", "--to", "6.4", "--burn", "--defog", "7", out});
    qunsetenv("ROAVIX_BURN_THREADS");
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const ProcessRun md5 =
        RunProgram("ffmpeg", {"-v", "error", "-i", out, "-map", "0:v", "-f", "framemd5", "-"}, 300000);
    ASSERT_EQ(md5.exitCode, 0) << md5.err.constData();
    pictures << md5.out.mid(md5.out.indexOf("\n0,") + 1);  // one line a picture
  }
  EXPECT_EQ(pictures[0].count('\n'), 21);
  EXPECT_EQ(pictures[0], pictures[1]);
}

// An AVI recording, whose header gives no length, is cut both ways.
TEST_F(BurnCard, AnAviRecordingIsExportedAsRecordedAndBurned) {
  QTemporaryDir work;
  for (const bool burn : {false, true}) {
    SCOPED_TRACE(burn ? "burned" : "as recorded");
    const QString out = work.filePath(burn ? "burned.mp4" : "copied.mp4");
    QStringList args{card->filePath("20140101_123300.avi"), "--from", "1", "--to", "2.5", out};
    if (burn) args.insert(1, "--burn");
    const ProcessRun run = Export(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const ProcessRun decode = RunProgram("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.err, QByteArray());
    const double video = StreamSeconds(out, "v:0");
    if (burn) EXPECT_LE(std::abs(video - 1.5), kFrame);
    else EXPECT_TRUE(video >= 1.5 - 0.001 && video <= 1.5 + 2 * 15 * kFrame) << video;
  }
}

TEST_F(BurnCard, ABadBurnIsRefusedBeforeItWrites) {
  QTemporaryDir work;
  const QString out = work.filePath("clip.mp4");
  const QString one = Both()[0];
  const struct { const char* what; QStringList args; const char* message; } cases[] = {
      {"a strength too high", {one, "--from", "1", "--to", "2", "--burn", "--defog", "16", out}, "from 0 to 15"},
      {"a strength below 0", {one, "--from", "1", "--to", "2", "--burn", "--defog", "-1", out}, "from 0 to 15"},
      {"no number", {one, "--from", "1", "--to", "2", "--burn", "--defog", "strong", out}, "not 'strong'"},
      {"a fraction", {one, "--from", "1", "--to", "2", "--burn", "--defog", "2.5", out}, "whole number"},
      {"no strength", {one, "--from", "1", "--to", "2", "--burn", out, "--defog"}, "needs a strength"},
      {"defog without burn", {one, "--from", "1", "--to", "2", "--defog", "3", out}, "needs --burn"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = Export(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.constData();
  }
  EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// SIGTERM at several points of the encode: nothing under the clip's name
// and no temporary file; an export that finished first is whole.
TEST_F(BurnCard, ACancelledBurnLeavesNoFile) {
  int cancelled = 0;
  for (const char* point : {"export:", " 20%", " 60%"}) {
    SCOPED_TRACE(point);
    QTemporaryDir work;
    const QString out = work.filePath("clip.mp4");
    const CancelledRun run =
        RunAndCancelAt(QStringList{"export"} + Both() + QStringList{"--from", "0.5", "--to", "9.5", "--burn", out}, point);
    const QStringList left = QDir(work.path()).entryList(QDir::Files | QDir::Hidden);
    if (run.finished) {
      EXPECT_EQ(left, (QStringList{"clip.gpx", "clip.mp4"}));
    } else {
      EXPECT_EQ(left, QStringList()) << run.err.constData();
      cancelled += run.err.contains("cancelled");
    }
  }
  EXPECT_GT(cancelled, 0) << "no cancel reached an export under way";
}

}  // namespace
