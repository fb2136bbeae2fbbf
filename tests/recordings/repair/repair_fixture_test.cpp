// Repair of real unfinished recordings (the shared fixtures): the repaired
// file decodes, and its tables match those of the finished twin.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "recordings/repair/mp4_boxes.h"
#include "recordings/repair/repair.h"
#include "recordings/repair/synthetic_recording.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

namespace fs = std::filesystem;


QString FixtureFolder() { return qEnvironmentVariable("ROAVIX_RECORDING_FIXTURES"); }


struct FixtureCase {
  const char* name;
  int templateSet;
};

class RepairFixture : public testing::TestWithParam<FixtureCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(FixtureFolder().isEmpty());
    ASSERT_TRUE(dir.isValid());
    const QString name = GetParam().name;
    copy = QDir(dir.path()).filePath(name);
    ASSERT_TRUE(QFile::copy(FixtureFolder() + "/unfinished/" + name, copy));
    twin = (FixtureFolder() + "/twins/" + name).toStdString();
  }
  QTemporaryDir dir;
  QString copy;
  fs::path twin;
};

TEST_P(RepairFixture, RepairedFileDecodesAndMatchesTheFinishedTwin) {
  const fs::path path = copy.toStdString();
  const Bytes damaged = ReadFileBytes(path);
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  ASSERT_EQ(job.result, kRepairDone) << job.message;
  EXPECT_EQ(job.scan.templateSet, GetParam().templateSet);
  EXPECT_TRUE(ReadFileBytes(RepairBackupPath(path)) == damaged);
  // The writer codes a key frame every 15 pictures, as the camera does, and
  // every fourth is a sync sample: one per 60 pictures, so that recordings of
  // any length keep more than one sync sample per 100 pictures.
  ASSERT_FALSE(job.scan.sync.empty());
  EXPECT_EQ(job.scan.sync.front(), 1u);
  for (std::size_t i = 1; i < job.scan.sync.size(); ++i) EXPECT_EQ(job.scan.sync[i] - job.scan.sync[i - 1], 60u);

  // Sizes of the samples the scan kept equal the twin's; the twin lists the
  // two trimmed video frames as well.
  const Bytes repaired = ReadFileBytes(path), finished = ReadFileBytes(twin);
  const BoxTree r(repaired), f(finished);
  for (const char* handler : {"vide", "soun", "text"}) {
    SCOPED_TRACE(handler);
    const std::vector<std::uint32_t> ours = SampleSizes(r, repaired, TrackWithHandler(r, repaired, handler));
    std::vector<std::uint32_t> theirs = SampleSizes(f, finished, TrackWithHandler(f, finished, handler));
    ASSERT_FALSE(ours.empty());
    if (std::string(handler) == "vide") {
      EXPECT_EQ(ours.size() + 2, theirs.size());
    }
    ASSERT_LE(ours.size(), theirs.size());
    theirs.resize(ours.size());
    EXPECT_EQ(ours, theirs);
  }

  // FFmpeg decodes every stream without an error.
  const ProcessRun probe = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                        "stream=codec_type,nb_read_frames", "-of", "json", copy});
  ASSERT_EQ(probe.exitCode, 0);
  EXPECT_TRUE(probe.err.isEmpty()) << probe.err.constData();
  const auto streams = QJsonDocument::fromJson(probe.out).object().value("streams").toArray();
  ASSERT_EQ(streams.size(), 3);
  EXPECT_GT(streams[0].toObject().value("nb_read_frames").toString().toInt(), 0);
  if (GetParam().templateSet == kRepairSetPlain) {
    const ProcessRun decode = RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-i", copy, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_TRUE(decode.err.isEmpty()) << decode.err.constData();
    EXPECT_EQ(streams[0].toObject().value("nb_read_frames").toString().toUInt(), job.scan.video.size());
  }
}

TEST_P(RepairFixture, ToolRepairsAndReports) {
  const ProcessRun run = RunProgram(TestBinFile("roavix-tool"), {"repair", copy});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QJsonObject report = QJsonDocument::fromJson(run.out).object();
  EXPECT_EQ(report.value("backup").toString(), QDir(dir.path()).filePath(QString("original_") + GetParam().name));
  EXPECT_EQ(report.value("templateSet").toInt(), GetParam().templateSet);
  EXPECT_EQ(report.value("headerSpace").toInt(), 64 * 1024);
  for (const char* field : {"videoSamples", "syncSamples", "audioSamples", "textSamples", "dataLength"})
    EXPECT_GT(report.value(field).toDouble(), 0) << field;
  EXPECT_TRUE(run.err.contains("100%"));
  // Off a terminal the progress is a few lines, one per tenth.
  EXPECT_LE(run.err.count('\n'), 12) << run.err.constData();

  // How much was recovered: the samples in the tables, and the ranges of the
  // file they leave out (here only the trimmed tail), which end at its end.
  EXPECT_EQ(report.value("samplesKept").toInt(), report.value("videoSamples").toInt() +
                                                     report.value("audioSamples").toInt() +
                                                     report.value("textSamples").toInt());
  const QJsonArray skipped = report.value("skippedRanges").toArray();
  ASSERT_FALSE(skipped.isEmpty());
  qint64 skippedBytes = 0, at = 0;
  for (const auto& range : skipped) {
    const QJsonObject r = range.toObject();
    EXPECT_GE(r.value("offset").toInteger(), at);
    at = r.value("offset").toInteger() + r.value("length").toInteger();
    skippedBytes += r.value("length").toInteger();
  }
  EXPECT_EQ(at, report.value("fileLength").toInteger());
  EXPECT_EQ(report.value("skippedBytes").toInteger(), skippedBytes);
  EXPECT_LT(skippedBytes, 1024 * 1024);

  // The catalogue's probe takes the repaired file for a finished camera
  // recording with the listed video frames; the backup is still unfinished.
  const ProcessRun probe = RunProgram(TestBinFile("roavix-tool"), {"probe", copy, report.value("backup").toString()});
  ASSERT_EQ(probe.exitCode, 0) << probe.err.constData();
  const QJsonArray probed = QJsonDocument::fromJson(probe.out).array();
  ASSERT_EQ(probed.size(), 2);
  EXPECT_EQ(probed[0].toObject().value("probe").toInt(), 1);
  EXPECT_EQ(probed[0].toObject().value("videoFrames").toInt(), report.value("videoSamples").toInt());
  EXPECT_EQ(probed[1].toObject().value("probe").toInt(), 2);

  // The repaired file is no unfinished recording: nothing to do, exit 1.
  const ProcessRun again = RunProgram(TestBinFile("roavix-tool"), {"repair", copy});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_FALSE(again.err.isEmpty());
  const ProcessRun missing = RunProgram(TestBinFile("roavix-tool"), {"repair", copy + ".none"});
  EXPECT_EQ(missing.exitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RepairFixture,
                         testing::Values(FixtureCase{"0101123400012.mp4", kRepairSetPlain},
                                         FixtureCase{"0101123500012.mp4", kRepairSetB}),
                         [](const auto& info) { return info.param.templateSet == kRepairSetB ? "BPictures" : "Plain"; });

}  // namespace
