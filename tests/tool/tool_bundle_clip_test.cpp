// Evidence bundles that hold a clip in place of the recordings, on the
// camera writer's trip card: the clip, its track and the sheet that names
// it, all in the manifest; refused or cancelled bundles leave no folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/test_process.h"
#include "support/trip_card.h"
#include "tool/tool_run.h"

namespace {

class ClipCard : public TripCardSuite {};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FilesIn(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

double ClipSeconds(const QString& file) {
  const ProcessRun probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                  "stream=duration", "-of", "csv=p=0", file});
  return probe.exitCode == 0 ? probe.out.trimmed().toDouble() : -1;
}

// As recorded across a trip's joins and burned within given recordings: the
// bundle holds the clip and not the recordings, sha256sum verifies it, the
// clip decodes over its span, the track covers only its seconds, and the
// sheet names the clip with its hash and how it was made.
TEST_F(ClipCard, AClipBundleHoldsTheClipItsTrackAndASheetThatNamesIt) {
  const QStringList trip = {Card("0101123000011.mp4"), Card("0101123000012.mp4"), Card("0101123000013.mp4")};
  const struct {
    const char* what;
    QStringList args;
    double from, to, tolerance;
    int segments;
    const char* how;
    const char* momentRecording;
  } cases[] = {
      {"a trip as recorded", {"--trip", Card(), "2014-01-01T12:30:08", "--clip", "3.2", "11.7"}, 3.2, 11.7, 0.51, 3,
       "as recorded", "0101123000012.mp4"},
      {"files burned", trip.mid(0, 2) + QStringList{"--clip", "1.5", "4", "--burn", "--defog", "4"}, 1.5, 4, 0.04, 1,
       "burned in and defogged at strength 4", "0101123000011.mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir work;
    const QString out = work.filePath("bundle");
    const ProcessRun run = ToolWithSettings(QStringList{"bundle"} + c.args + QStringList{out});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(FilesIn(out), (QStringList{"SHA256SUMS", "bundle.json", "clip/clip.mp4", "incident.pdf", "track.csv",
                                         "track.gpx", "track.kml"}));
    const ProcessRun check =
        RunProgram("bash", {"-c", QString("cd '%1' && sha256sum --strict -c SHA256SUMS").arg(out)});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
    EXPECT_TRUE(check.out.contains("clip/clip.mp4: OK")) << check.out.constData();

    const QString clip = QDir(out).filePath("clip/clip.mp4");
    const QByteArray bytes = ReadAll(clip);
    for (const QString& r : trip) EXPECT_NE(bytes, ReadAll(r));
    const ProcessRun decode = RunProgram("ffmpeg", {"-v", "error", "-i", clip, "-f", "null", "-"}, 300000);
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_TRUE(decode.err.isEmpty()) << decode.err.constData();
    EXPECT_NEAR(ClipSeconds(clip), c.to - c.from, c.tolerance);
    EXPECT_EQ(ReadAll(QDir(out).filePath("track.gpx")).count("<trkseg>"), c.segments);

    const QJsonObject summary = QJsonDocument::fromJson(ReadAll(QDir(out).filePath("bundle.json"))).object();
    const QJsonObject clipInfo = summary["clip"].toObject();
    EXPECT_EQ(clipInfo["file"].toString(), "clip/clip.mp4");
    EXPECT_LE(clipInfo["start"].toDouble(), c.from);
    EXPECT_GE(clipInfo["end"].toDouble(), c.to - 0.001);
    EXPECT_EQ(summary["moment"].toObject()["recording"].toString(), c.momentRecording);

    const QString text = QString::fromUtf8(
        RunProgram("pdftotext", {"-layout", QDir(out).filePath("incident.pdf"), "-"}).out).simplified();
    EXPECT_TRUE(text.contains("holds the clip clip/clip.mp4 in place of the recordings")) << text.toStdString();
    EXPECT_TRUE(text.contains(c.how)) << text.toStdString();
    for (const QByteArray& line : ReadAll(QDir(out).filePath("SHA256SUMS")).split('\n')) {
      if (line.contains("clip/")) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(line).simplified())) << line.constData();
      }
    }
  }
}

// A clip that cannot be made is refused before OUTDIR is made.
TEST_F(ClipCard, ABadClipIsRefusedAndWritesNothing) {
  QTemporaryDir work;
  const QString one = Card("0101123000011.mp4"), out = work.filePath("new");
  const struct {
    const char* what;
    QStringList args;
    const char* message;
  } cases[] = {
      {"the marks the wrong way", {one, "--clip", "4", "2", out}, "TO must lie after FROM"},
      {"a clip beyond the recordings", {one, "--clip", "50", "60", out}, "lies beyond"},
      {"--clip without its times", {one, "--clip", "1", out}, "--clip needs two times"},
      {"--burn without --clip", {one, "--burn", out}, "--clip FROM TO"},
      {"--defog without --burn", {one, "--clip", "1", "2", "--defog", "3", out}, "--defog needs --burn"},
      {"a strength out of range", {one, "--clip", "1", "2", "--burn", "--defog", "16", out}, "from 0 to 15"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = ToolWithSettings(QStringList{"bundle"} + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.constData();
  }
  EXPECT_TRUE(QDir(work.path()).isEmpty());
}

// SIGTERM while the clip is encoded: the folder is taken away again.
TEST_F(ClipCard, ACancelledClipBundleLeavesNoFolder) {
  int cancelled = 0;
  for (const char* point : {"export:", " 40%"}) {
    SCOPED_TRACE(point);
    QTemporaryDir work;
    const QString out = work.filePath("bundle");
    const CancelledRun run = RunAndCancelAt(
        {"bundle", "--trip", Card(), "2014-01-01T12:30:08", "--clip", "0.5", "14", "--burn", out}, point);
    if (run.finished) continue;
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << run.err.constData();
    cancelled += run.err.contains("cancelled");
  }
  EXPECT_GT(cancelled, 0) << "no cancel reached a bundle under way";
}

}  // namespace
