// The writer's recordings, checked with outside programs (ffmpeg, ffprobe,
// gpsbabel) and through the probe, the readers and roavix-tool.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_layout.h"
#include "fixture_paths.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "support/test_paths.h"
#include "support/test_process.h"
#include "synthetic_files.h"

namespace {


// The finished recordings whose frame count must equal the number of decoded pictures. The twin
// 0101123600012.mp4 is left out because its first group loses two pictures.
const char* kFinishedMp4[] = {"0101123000012.mp4", "0101123100012.mp4", "0101123200012.mp4",
                              "twins/0101123400012.mp4", "twins/0101123500012.mp4"};

TEST(FixtureRecordingsTest, PlayWithoutErrorAndCountTheReadersFrames) {
  // Pairs each file with the number of pictures a decoder must deliver, so that one loop can check
  // MP4 and AVI alike.
  std::vector<std::pair<QString, int>> files;
  for (const char* name : kFinishedMp4) {
    const QString path = RecordingFixture(name);
    EXPECT_EQ(ProbeRecording(KindMp4, path).result, 1) << name;
    DrivingTrack t;
    EXPECT_EQ(ReadMp4Track(t, path), 1) << name;
    files.emplace_back(path, t.videoFrames);
  }
  // Open groups: the two leading B pictures of the first group cannot be shown.
  DrivingTrack open;
  ReadMp4Track(open, RecordingFixture("twins/0101123600012.mp4"));
  files.emplace_back(RecordingFixture("twins/0101123600012.mp4"), open.videoFrames - 2);
  const QString avi = RecordingFixture("20140101_123300.avi");
  const ProbeOutcome probe = ProbeRecording(KindAvi, avi);
  EXPECT_EQ(probe.sidecar, kSidecarFound);
  // For an AVI the probe's result is itself the frame count, so no track has to be read.
  files.emplace_back(avi, probe.result);

  for (const auto& [path, frames] : files) {
    EXPECT_GE(QFileInfo(path).size(), kProbeMinSize) << qPrintable(path);
    // One decode of every stream; framecrc lists each decoded picture of
    // stream 0 (the video) on a line of its own.
    const ProcessRun play = RunProgram("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-f", "framecrc", "-"});
    EXPECT_EQ(play.exitCode, 0) << qPrintable(path);
    // ffmpeg can exit with 0 after reporting damaged data, so its error output must be empty as
    // well.
    EXPECT_EQ(play.err, QByteArray()) << qPrintable(path);
    int decoded = 0;
    // Header lines of framecrc begin with a hash sign and other streams with their own number, so
    // only video pictures add 1 here.
    for (const QByteArray& line : play.out.split('\n')) decoded += line.startsWith("0,");
    EXPECT_EQ(decoded, frames) << qPrintable(path);
    // Without this, a file with no frames would match a decode that yields none.
    EXPECT_GT(frames, 0);
  }
}

TEST(FixtureRecordingsTest, UnfinishedRecordingIsItsTwinsMediaData) {
  for (const char* name : {"0101123400012.mp4", "0101123500012.mp4", "0101123600012.mp4"}) {
    const QString path = RecordingFixture(QString("unfinished/") + name);
    const QByteArray data = ReadAll(path);
    const QByteArray twin = ReadAll(RecordingFixture(QString("twins/") + name));
    ASSERT_GE(data.size(), kProbeMinSize) << name;
    ASSERT_GT(twin.size(), data.size());
    // The media data is the last thing in the twin, so the difference in size is the offset where
    // it starts.
    const qsizetype start = twin.size() - data.size();
    // A box's type is the last four bytes of its short header, directly before its content.
    EXPECT_EQ(twin.mid(start - 4, 4), "mdat");
    EXPECT_TRUE(twin.mid(start) == data) << name;
    EXPECT_EQ(data.left(6), QByteArray::fromHex("000000020910"));
    EXPECT_EQ(ProbeRecording(KindMp4, path).result, 2);
    DrivingTrack t;
    // The probe recognises the unfinished file with 2, but the track reader has no tables to
    // follow and returns -1.
    EXPECT_EQ(ReadMp4Track(t, path), -1);
  }
}

// The samples that ffprobe finds through the twin's tables are exactly those
// that a scan of the headerless data finds by the camera's byte rules.
TEST(FixtureRecordingsTest, ScanOfUnfinishedDataFindsTheTwinsSamples) {
  for (const char* name : {"0101123400012.mp4", "0101123500012.mp4", "0101123600012.mp4"}) {
    const QByteArray data = ReadAll(RecordingFixture(QString("unfinished/") + name));
    const QString twin = RecordingFixture(QString("twins/") + name);
    const qint64 start = QFileInfo(twin).size() - data.size();
    const ProcessRun packets = RunProgram("ffprobe", {"-v", "error", "-show_entries", "packet=stream_index,pos,size",
                                                   "-of", "csv=p=0", twin});
    ASSERT_EQ(packets.exitCode, 0);
    // Indexed by ffprobe's stream number: 0 is video, 1 audio and 2 text, as the comparisons below
    // use them.
    std::vector<CameraLayout::Sample> tables[3];
    for (const QByteArray& line : packets.out.trimmed().split('\n')) {
      const QList<QByteArray> f = line.split(',');
      ASSERT_EQ(f.size(), 3) << line.constData();
      // ffprobe prints the fields in its own order, not the requested one: stream, size, position.
      // The position counts from the start of the twin, so the header's length is taken off to
      // match offsets in the headerless data.
      tables[f[0].toInt()].push_back({std::uint32_t(f[2].toLongLong() - start), std::uint32_t(f[1].toUInt())});
    }
    auto byOffset = [](auto& v) {
      std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    };
    for (auto& t : tables) byOffset(t);
    ScanResult scan = ScanCameraData(data);
    // Only the scanned video is sorted. The scan's audio and text samples are compared as they
    // come, so they must already be in file order.
    byOffset(scan.video);
    auto same = [](const std::vector<CameraLayout::Sample>& a, const std::vector<CameraLayout::Sample>& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.offset == y.offset && x.size == y.size;
             });
    };
    // This lower bound keeps two empty lists from passing as equal.
    EXPECT_GE(tables[0].size(), 150u) << name;
    EXPECT_TRUE(same(scan.video, tables[0])) << name;
    EXPECT_TRUE(same(scan.audio, tables[1])) << name;
    EXPECT_TRUE(same(scan.text, tables[2])) << name;
  }
}

TEST(FixtureRecordingsTest, TracksFollowTheDrive) {
  DrivingTrack t;
  ReadMp4Track(t, RecordingFixture("0101123000012.mp4"));
  ASSERT_EQ(t.sampleCount, 5);
  ASSERT_EQ(t.samples.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(t.samples[k].ValidPosition());
    EXPECT_EQ(t.samples[k].mark, 0);
    // Time is the clock written as one number, so 12:30:00 to 12:30:04 gives 123000 to 123004.
    EXPECT_EQ(t.samples[k].time, 123000 + k);
    // The date is day, month and two-digit year as one number: 010114 loses its leading zero and
    // becomes 10114.
    EXPECT_EQ(t.samples[k].date, 10114);
  }
  EXPECT_NE(t.samples[0].speedKnots, t.samples[4].speedKnots);
  EXPECT_NE(t.samples[0].latMicro, t.samples[4].latMicro);

  DrivingTrack gaps;
  ReadMp4Track(gaps, RecordingFixture("0101123200012.mp4"));
  ASSERT_EQ(gaps.samples.size(), 5u);
  EXPECT_EQ(gaps.samples[3].mark, 0);
  EXPECT_GT(gaps.samples[3].speedKnots, 0);
  // Only sample 3 has a fix of its own. The others, even the three before it, take its position
  // and are told apart by mark 2 and speed 0.
  for (int k : {0, 1, 2, 4}) {
    EXPECT_EQ(gaps.samples[k].mark, 2) << k;
    EXPECT_EQ(gaps.samples[k].speedKnots, 0) << k;
    EXPECT_EQ(gaps.samples[k].latMicro, gaps.samples[3].latMicro) << k;
  }

  DrivingTrack avi;
  // No probe runs on this object, so the test states by hand that a sidecar exists before the
  // reader is called with the AVI's path.
  avi.sidecar = kSidecarFound;
  ReadSidecarTrack(avi, RecordingFixture("20140101_123300.avi"));
  EXPECT_EQ(avi.sampleCount, 5);
  // The count check above does not stop the test, so at() is used: it throws on a short list where
  // an index would read past its end.
  EXPECT_EQ(avi.samples.at(4).time, 123304);
}

TEST(FixtureRecordingsTest, ToolListsProbesAndExportsTracks) {
  const QString tool = TestBinFile("roavix-tool");
  const ProcessRun cat = RunProgram(tool, {"catalogue", RecordingFixture("")});
  ASSERT_EQ(cat.exitCode, 0) << cat.err.constData();
  const QJsonObject listing = QJsonDocument::fromJson(cat.out).object();
  // The folder and its subfolders, in recording time; the same names from
  // two folders side by side, told apart by their paths.
  QStringList keys, paths;
  for (const auto& row : listing["rows"].toArray()) {
    keys << row.toObject()["key"].toString();
    paths << QDir(RecordingFixture("")).relativeFilePath(row.toObject()["path"].toString());
  }
  EXPECT_EQ(keys, QStringList({"0101123000012.mp4", "0101123100012.mp4", "0101123200012.mp4",
                               "20140101_123300.avi", "0101123400012.mp4", "0101123400012.mp4",
                               "0101123500012.mp4", "0101123500012.mp4", "0101123600012.mp4",
                               "0101123600012.mp4"}));
  EXPECT_EQ(paths.mid(3, 3), QStringList({"20140101_123300.avi", "twins/0101123400012.mp4",
                                          "unfinished/0101123400012.mp4"}));
  EXPECT_EQ(listing["rows"].toArray()[0].toObject()["datetime"].toString(), "01-01 12:30");
  EXPECT_TRUE(listing["refused"].toArray().isEmpty());

  const ProcessRun probe = RunProgram(tool, {"probe", RecordingFixture("unfinished/0101123400012.mp4"),
                                   RecordingFixture("20140101_123300.avi")});
  ASSERT_EQ(probe.exitCode, 0);
  const QJsonArray probes = QJsonDocument::fromJson(probe.out).array();
  ASSERT_EQ(probes.size(), 2);
  EXPECT_EQ(probes[0].toObject()["probe"].toInt(), 2);
  EXPECT_EQ(probes[1].toObject()["kind"].toString(), "avi");
  EXPECT_EQ(probes[1].toObject()["sidecar"].toInt(), 2);
  EXPECT_EQ(probes[1].toObject()["videoFrames"].toInt(), 150);

  const ProcessRun json = RunProgram(tool, {"track", RecordingFixture("0101123200012.mp4")});
  ASSERT_EQ(json.exitCode, 0);
  const QJsonObject track = QJsonDocument::fromJson(json.out).object();
  EXPECT_EQ(track["videoFrames"].toInt(), 150);
  EXPECT_EQ(track["sampleCount"].toInt(), 5);
  EXPECT_EQ(track["samples"].toArray()[0].toObject()["status"].toString(), "A");
  EXPECT_EQ(track["samples"].toArray()[0].toObject()["mark"].toInt(), 2);

  // Another GPS program reads the GPX export: one point per real fix.
  QTemporaryDir dir;
  const ProcessRun gpx = RunProgram(tool, {"track", RecordingFixture("0101123000012.mp4"), "--format", "gpx"});
  ASSERT_EQ(gpx.exitCode, 0);
  QFile out(dir.filePath("t.gpx"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(gpx.out);
  out.close();
  const ProcessRun babel = RunProgram("gpsbabel", {"-t", "-i", "gpx", "-f", out.fileName(), "-o", "unicsv", "-F", "-"});
  ASSERT_EQ(babel.exitCode, 0) << babel.err.constData();
  EXPECT_EQ(babel.out.trimmed().split('\n').size(), 1 + 5) << babel.out.constData();
  EXPECT_TRUE(babel.out.contains("2014/01/01")) << babel.out.constData();

  EXPECT_EQ(RunProgram(tool, {"track", RecordingFixture("unfinished/0101123400012.mp4")}).exitCode, 2);
  EXPECT_EQ(RunProgram(tool, {"catalogue", RecordingFixture("missing-folder")}).exitCode, 2);
}

}  // namespace

// A folder and a recording whose names are not UTF-8: listed, with the exact
// bytes of the path in the JSON, both when the folder is given itself and
// when its parent is.
TEST(FixtureRecordingsTest, ToolCarriesNamesThatAreNotUtf8) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/card-\xe9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray recording = folder + "/01011230\xff" "0012.mp4";
  const int fd = ::open(recording.constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const QByteArray head = CameraMp4Header();
  ASSERT_EQ(::write(fd, head.constData(), head.size()), head.size());
  ASSERT_EQ(::ftruncate(fd, 10 * kMiB), 0);
  ::close(fd);

  // The folder's own name goes through a shell, which passes its bytes on.
  const QString tool = TestBinFile("roavix-tool");
  const ProcessRun byName =
      RunProgram("/bin/sh", {"-c", "exec \"$0\" catalogue \"$1/$(printf 'card-\\351')\"", tool, dir.path()});
  const ProcessRun byParent = RunProgram(tool, {"catalogue", dir.path()});
  for (const ProcessRun* run : {&byName, &byParent}) {
    ASSERT_EQ(run->exitCode, 0) << run->err.constData();
    const QJsonArray rows = QJsonDocument::fromJson(run->out).object()["rows"].toArray();
    ASSERT_EQ(rows.size(), 1) << run->out.constData();
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row["name"].toString(), QString("01011230\uFFFD0012.mp4"));
    EXPECT_EQ(QByteArray::fromBase64(row["pathBase64"].toString().toLatin1()), recording);
    EXPECT_TRUE(row["path"].toString().endsWith(QString("card-\uFFFD/01011230\uFFFD0012.mp4")));
  }
}
