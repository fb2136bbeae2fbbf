// Trips of a card and what the tool makes of one: the grouping by the gap,
// the distance and speed along the GPS track, and an unfinished recording
// between two trips. The card comes from the camera writer.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/test_process.h"
#include "tool/tool_run.h"
#include "support/trip_card.h"

namespace {

ProcessRun Tool(const QStringList& args) { return ToolWithSettings(args); }

double Haversine(double lat1, double lng1, double lat2, double lng2) {
  const double r = M_PI / 180, a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lng2 - lng1) * r / 2);
  return 2 * 6371008.8 * std::asin(std::sqrt(a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b));
}

// The card, made once for the suite (support/trip_card.h).
class TripCard : public TripCardSuite {};

QStringList Names(const QJsonArray& recordings) {
  QStringList names;
  for (const auto& r : recordings) names << QFileInfo(r.toObject()["path"].toString()).fileName().left(13);
  return names;
}

// The gap comes from --gap, else from the settings file's
// Settings/tripGapSeconds, else 10 s; a setting that is no gap is told and
// the default holds.
TEST_F(TripCard, TheGapSplitsTripsAndAnUnfinishedRecordingEndsOne) {
  const QList<QStringList> byDefault = {
      {"0101123000011", "0101123000012", "0101123000013"}, {"0101123000014"}, {"0101123100016"}};
  const QList<QStringList> wide = {{"0101123000011", "0101123000012", "0101123000013", "0101123000014"},
                                   {"0101123100016"}};
  const QList<QStringList> none = {
      {"0101123000011"}, {"0101123000012"}, {"0101123000013"}, {"0101123000014"}, {"0101123100016"}};
  const struct {
    QStringList args;
    const char* setting;  // the setting's value, nullptr for none
    QList<QStringList> trips;
    bool warned;
  } cases[] = {
      {{}, nullptr, byDefault, false},
      {{"--gap", "30"}, nullptr, wide, false},
      {{"--gap", "0"}, nullptr, none, false},
      {{}, "30", wide, false},
      {{"--gap", "0"}, "30", none, false},
      {{}, "3601", byDefault, true},
      {{}, "ten", byDefault, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.args.join(' ') + " setting " + (c.setting ? c.setting : "none")).toStdString());
    const QByteArray settings = c.setting ? QByteArray("[Settings]\ntripGapSeconds=") + c.setting + "\n" : "";
    const ProcessRun run = ToolWithSettings(QStringList{"trips", Card()} + c.args, settings, 120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    QList<QStringList> trips;
    for (const auto& t : out["trips"].toArray()) trips << Names(t.toObject()["recordings"].toArray());
    EXPECT_EQ(trips, c.trips) << run.out.constData();
    EXPECT_EQ(run.err.contains("tripGapSeconds"), c.warned) << run.err.constData();
    EXPECT_EQ(Names(out["unfinished"].toArray()), QStringList{"0101123100015"});
    EXPECT_TRUE(out["refused"].toArray().isEmpty());
  }
}

TEST_F(TripCard, ATripSpansItsRecordingsAndMeasuresItsRoute) {
  const ProcessRun run = Tool({"trips", Card()});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QJsonObject trip = QJsonDocument::fromJson(run.out).object()["trips"].toArray()[0].toObject();
  // 150 frames at 30000/1001 per second: 5.005 s each.
  EXPECT_EQ(trip["start"].toString(), "2014-01-01T12:30:00.000");
  EXPECT_EQ(trip["end"].toString(), "2014-01-01T12:30:17.005");
  EXPECT_DOUBLE_EQ(trip["seconds"].toDouble(), 17.005);
  const QJsonArray recordings = trip["recordings"].toArray();
  ASSERT_EQ(recordings.size(), 3);
  EXPECT_EQ(recordings[1].toObject()["start"].toString(), "2014-01-01T12:30:06.000");
  EXPECT_EQ(recordings[1].toObject()["end"].toString(), "2014-01-01T12:30:11.005");

  // Distance and top speed over the fixes of all three, joins included.
  double metres = 0, topKmh = 0, lastLat = NAN, lastLng = NAN;
  for (const char* name : {"0101123000011.mp4", "0101123000012.mp4", "0101123000013.mp4"}) {
    const ProcessRun track = Tool({"track", Card(name)});
    ASSERT_EQ(track.exitCode, 0) << track.err.constData();
    for (const auto& v : QJsonDocument::fromJson(track.out).object()["samples"].toArray()) {
      const QJsonObject s = v.toObject();
      if (!s["valid"].toBool() || s["mark"].toInt() != 0) continue;
      if (!std::isnan(lastLat)) metres += Haversine(lastLat, lastLng, s["lat"].toDouble(), s["lng"].toDouble());
      lastLat = s["lat"].toDouble();
      lastLng = s["lng"].toDouble();
      topKmh = std::max(topKmh, s["speedKmh"].toDouble());
    }
  }
  ASSERT_GT(metres, 50);
  EXPECT_NEAR(trip["distanceMetres"].toDouble(), metres, 0.5);
  EXPECT_NEAR(trip["maxSpeedKmh"].toDouble(), topKmh, 0.01);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ProcessRun Sha256Check(const QString& folder) {
  return RunProgram("bash", {"-c", QString("cd '%1' && sha256sum --strict -c SHA256SUMS").arg(folder)});
}

// The bundle of the trip that holds a moment: the originals byte for byte,
// the track in three forms, the moment's place, and a manifest that
// sha256sum verifies and that catches a changed copy.
TEST_F(TripCard, ABundleOfATripHoldsItsRecordingsAndAManifest) {
  QTemporaryDir work;
  const QString out = work.filePath("bundle");
  const ProcessRun run = Tool({"bundle", "--trip", Card(), "2014-01-01T12:30:08", out});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QStringList names = {"0101123000011.mp4", "0101123000012.mp4", "0101123000013.mp4"};
  QStringList expected{"SHA256SUMS", "bundle.json", "incident.pdf", "track.csv", "track.gpx", "track.kml"};
  for (const QString& n : names) {
    expected << "recordings/" + n;
    EXPECT_TRUE(ReadAll(Card(n)) == ReadAll(QDir(out).filePath("recordings/" + n))) << n.toStdString();
  }
  QStringList files;
  QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(out).relativeFilePath(it.next());
  files.sort();
  expected.sort();
  EXPECT_EQ(files, expected);

  const ProcessRun check = Sha256Check(out);
  EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
  EXPECT_EQ(check.out.count(": OK\n"), expected.size() - 1) << check.out.constData();

  for (const auto& [file, schema] : {std::pair{"track.gpx", GPX_SUBSET_XSD}, std::pair{"track.kml", KML_SUBSET_XSD}}) {
    const ProcessRun lint = RunProgram("xmllint", {"--noout", "--schema", schema, QDir(out).filePath(file)});
    EXPECT_EQ(lint.exitCode, 0) << file << lint.err.constData();
  }
  EXPECT_EQ(ReadAll(QDir(out).filePath("track.gpx")).count("<trkseg>"), 3);
  // The same trip's track as the track command gives it.
  for (const char* format : {"gpx", "kml"}) {
    const ProcessRun track = Tool({"track", "--trip", Card(), "2014-01-01T12:30:08", "--format", format});
    ASSERT_EQ(track.exitCode, 0) << track.err.constData();
    EXPECT_EQ(track.out, ReadAll(QDir(out).filePath(QString("track.") + format))) << format;
  }
  EXPECT_EQ(Tool({"track", "--trip", Card(), "2014-01-01T12:30:08", "--format", "json"}).exitCode, 2);
  EXPECT_EQ(Tool({"track", "--trip", Card(), "2014-01-01T12:30:30", "--format", "gpx"}).exitCode, 2);
  // One CSV row per second of each recording, named.
  const QByteArray csv = ReadAll(QDir(out).filePath("track.csv"));
  EXPECT_TRUE(csv.startsWith("file,second,")) << csv.left(80).constData();
  for (const QString& n : names) EXPECT_EQ(csv.count("\"" + n.toUtf8() + "\","), 5) << n.toStdString();

  const QJsonObject summary = QJsonDocument::fromJson(ReadAll(QDir(out).filePath("bundle.json"))).object();
  const QJsonObject moment = summary["moment"].toObject();
  EXPECT_EQ(moment["recording"].toString(), "0101123000012.mp4");
  EXPECT_EQ(moment["second"].toInt(), 2);
  EXPECT_EQ(moment["utc"].toString(), "2014-01-01T12:30:08Z");
  EXPECT_GT(moment["speedKmh"].toDouble(), 0);
  EXPECT_EQ(summary["recordings"].toArray().size(), 3);

  // The incident sheet: one page with the picture of the moment, its date,
  // place and speed, and the recordings' hashes as the manifest has them.
  const QString sheet = QDir(out).filePath("incident.pdf");
  EXPECT_TRUE(QString::fromUtf8(RunProgram("pdfinfo", {sheet}).out).contains(QRegularExpression("Pages: +1\n")));
  EXPECT_TRUE(RunProgram("pdfimages", {"-list", sheet}).out.contains(" 1920  1080 "));
  const QString text = QString::fromUtf8(RunProgram("pdftotext", {"-layout", sheet, "-"}).out).simplified();
  EXPECT_TRUE(text.contains("2014-01-01T12:30:08")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::number(moment["lat"].toDouble(), 'f', 6))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::number(moment["speedKmh"].toDouble(), 'f', 1) + " km/h")) << text.toStdString();
  for (const QByteArray& line : ReadAll(QDir(out).filePath("SHA256SUMS")).split('\n')) {
    if (line.contains("recordings/")) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(line).simplified())) << line.constData();
    }
  }

  // A copy changed afterwards fails the check.
  QFile copy(QDir(out).filePath("recordings/0101123000012.mp4"));
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
  ASSERT_TRUE(copy.seek(1000) && copy.write("x") == 1);
  copy.close();
  const ProcessRun tampered = Sha256Check(out);
  EXPECT_NE(tampered.exitCode, 0);
  EXPECT_TRUE(tampered.out.contains("recordings/0101123000012.mp4: FAILED")) << tampered.out.constData();
}

// Recordings given by name: two of the same name from two folders both
// arrive, each whole, and an AVI recording brings its GPS sidecar. Without
// a moment there is no incident sheet.
TEST_F(TripCard, ABundleOfFilesKeepsRecordingsOfTheSameNameAndSidecars) {
  QTemporaryDir work;
  const QString twin = work.filePath("other/0101123000011.mp4");
  ASSERT_TRUE(QDir(work.path()).mkpath("other"));
  ASSERT_TRUE(QFile::copy(Card("0101123000014.mp4"), twin));
  const QString avi = work.filePath("20140101_123300.avi");
  const ProcessRun writer = RunProgram(ROAVIX_CAMERA_WRITER, {"--cache", ROAVIX_ENCODE_CACHE, avi}, 300000);
  ASSERT_EQ(writer.exitCode, 0) << writer.err.constData();
  const QString out = work.filePath("bundle");
  const ProcessRun run = Tool({"bundle", Card("0101123000011.mp4"), twin, avi, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  EXPECT_TRUE(ReadAll(Card("0101123000011.mp4")) == ReadAll(out + "/recordings/0101123000011.mp4"));
  EXPECT_TRUE(ReadAll(twin) == ReadAll(out + "/recordings/2/0101123000011.mp4"));
  EXPECT_TRUE(ReadAll(avi) == ReadAll(out + "/recordings/20140101_123300.avi"));
  const QByteArray sidecar = ReadAll(work.filePath("20140101_123300.DAT"));
  ASSERT_FALSE(sidecar.isEmpty());
  EXPECT_TRUE(sidecar == ReadAll(out + "/recordings/20140101_123300.DAT"));
  const ProcessRun check = Sha256Check(out);
  EXPECT_EQ(check.exitCode, 0) << check.out.constData();
  EXPECT_TRUE(check.out.contains("recordings/20140101_123300.DAT: OK")) << check.out.constData();
  EXPECT_FALSE(QFileInfo::exists(out + "/incident.pdf"));
  EXPECT_EQ(ReadAll(out + "/track.gpx").count("<trkseg>"), 3);
}

// Refused bundles write nothing: an existing OUTDIR (a folder, a file, a
// link to a folder elsewhere) stays as it was, and no OUTDIR is left behind.
TEST_F(TripCard, ARefusedBundleWritesNothing) {
  QTemporaryDir work;
  const QDir w(work.path());
  ASSERT_TRUE(w.mkpath("existing") && w.mkpath("elsewhere"));
  ASSERT_TRUE(QFile::link(w.filePath("elsewhere"), w.filePath("link")));
  QFile file(w.filePath("file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
  file.close();
  const QString one = Card("0101123000011.mp4");
  const struct {
    const char* what;
    QStringList args;
    const char* message;
  } cases[] = {
      {"an existing folder", {one, w.filePath("existing")}, "exists already"},
      {"an existing file", {one, w.filePath("file")}, "exists already"},
      {"a link to a folder", {one, w.filePath("link")}, "exists already"},
      {"an unfinished recording", {one, Card("0101123100015.mp4"), w.filePath("new")}, "repair it first"},
      {"a missing recording", {Card("0101123900011.mp4"), w.filePath("new")}, "no such file"},
      {"no trip at the moment", {"--trip", Card(), "2014-01-01T12:30:30", w.filePath("new")}, "no trip holds"},
      {"no moment", {"--trip", Card(), "12:30", w.filePath("new")}, "no moment"},
      {"no OUTDIR", {one}, "usage"},
      {"a folder that cannot be made", {one, w.filePath("missing/new")}, "no such file"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = Tool(QStringList{"bundle"} + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.constData();
  }
  EXPECT_EQ(w.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
            (QStringList{"elsewhere", "existing", "file", "link"}));
  EXPECT_TRUE(QDir(w.filePath("existing")).isEmpty());
  EXPECT_TRUE(QDir(w.filePath("elsewhere")).isEmpty());
  EXPECT_EQ(ReadAll(w.filePath("file")), QByteArray("kept"));
}

double StreamSeconds(const QString& file, const char* stream) {
  const ProcessRun probe = RunProgram("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                                  "stream=duration", "-of", "csv=p=0", file});
  return probe.exitCode == 0 ? probe.out.trimmed().toDouble() : -1;
}

// A clip as recorded, within one recording, across the joins of a trip and
// past its end: it decodes without an error, keeps the GPS text track, and
// covers the marks, widened to the key frames (every 0.5 s) outside them.
TEST_F(TripCard, AnExportAsRecordedCoversTheMarksFromKeyFrameToKeyFrame) {
  const QStringList trip = {Card("0101123000011.mp4"), Card("0101123000012.mp4"), Card("0101123000013.mp4")};
  const double gop = 15 * 1001 / 30000.0;
  const struct { double from, to; int files; } cases[] = {
      {1.2, 3.7, 1},
      {3.2, 11.7, 3},
      {4.9, 5.1, 2},
      {12.0, 40.0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    QTemporaryDir work;
    const QString out = work.filePath("clip.mp4");
    const ProcessRun run = Tool(QStringList{"export"} + trip.mid(0, c.files) +
                                QStringList{"--from", QString::number(c.from), "--to", QString::number(c.to), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const ProcessRun decode = RunProgram("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.err, QByteArray());
    const double end = std::min(c.to, c.files * 5.005), span = end - c.from;
    const double video = StreamSeconds(out, "v:0");
    EXPECT_GE(video, span - 0.001);
    EXPECT_LE(video, span + 2 * gop + 0.001);
    EXPECT_LE(std::abs(StreamSeconds(out, "a:0") - video), 0.05);
    EXPECT_GT(StreamSeconds(out, "s:0"), 0);
    EXPECT_LE(StreamSeconds(out, "s:0"), video + 0.001);
    const QString gpx = work.filePath("clip.gpx");
    const ProcessRun lint = RunProgram("xmllint", {"--noout", "--schema", GPX_SUBSET_XSD, gpx});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    EXPECT_GE(ReadAll(gpx).count("<trkpt "), int(span) - 1);
    EXPECT_LE(ReadAll(gpx).count("<trkpt "), int(std::ceil(video)) + 2);
  }
}

// Cancelled (SIGINT) at several points of its progress, an export leaves
// nothing under the clip's name nor a temporary file; one that finished
// first leaves a whole clip.
TEST_F(TripCard, ACancelledExportLeavesNoFile) {
  const QStringList args = {"export", Card("0101123000011.mp4"), Card("0101123000012.mp4"),
                            Card("0101123000013.mp4"), "--from", "0", "--to", "15"};
  int cancelled = 0;
  for (const char* point : {"", "export:", " 25%", " 50%", " 75%"}) {
    SCOPED_TRACE(point);
    QTemporaryDir work;
    const QString out = work.filePath("clip.mp4");
    QProcess tool;
    tool.setReadChannel(QProcess::StandardError);
    tool.start(TestBinFile("roavix-tool"), args + QStringList{out});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray err;
    while (!err.contains(point) && tool.waitForReadyRead(10000)) err += tool.readAllStandardError();
    ::kill(pid_t(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(60000));
    err += tool.readAllStandardError();
    const bool finished = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    const QStringList left = QDir(work.path()).entryList(QDir::Files | QDir::Hidden);
    if (finished) {
      EXPECT_EQ(left, (QStringList{"clip.gpx", "clip.mp4"}));
      EXPECT_EQ(RunProgram("ffmpeg", {"-v", "error", "-i", out, "-f", "null", "-"}).exitCode, 0);
    } else {
      EXPECT_EQ(left, QStringList()) << err.constData();
      cancelled += err.contains("cancelled");
    }
  }
  EXPECT_GT(cancelled, 0) << "no cancel reached an export under way";
}

TEST_F(TripCard, AnExportIsRefusedBeforeItWrites) {
  QTemporaryDir work;
  const QDir w(work.path());
  QFile existing(w.filePath("taken.mp4"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly) && existing.write("kept") == 4);
  existing.close();
  const QString one = Card("0101123000011.mp4");
  const struct { const char* what; QStringList args; const char* message; } cases[] = {
      {"an existing clip", {one, "--from", "0", "--to", "2", w.filePath("taken.mp4")}, "exists already"},
      {"an unfinished recording", {Card("0101123100015.mp4"), "--from", "0", "--to", "2", w.filePath("a.mp4")},
       "repair it first"},
      {"marks the wrong way", {one, "--from", "3", "--to", "2", w.filePath("a.mp4")}, "after --from"},
      {"a start past the end", {one, "--from", "30", "--to", "40", w.filePath("a.mp4")}, "beyond"},
      {"no marks", {one, w.filePath("a.mp4")}, "usage"},
  };
  for (const auto& c : cases) {
    const ProcessRun run = Tool(QStringList{"export"} + c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.constData();
  }
  EXPECT_EQ(w.entryList(QDir::Files | QDir::Hidden), QStringList{"taken.mp4"});
  EXPECT_EQ(ReadAll(w.filePath("taken.mp4")), QByteArray("kept"));
}

TEST_F(TripCard, BadArgumentsAreUsageErrors) {
  const QStringList cases[] = {
      {"trips"},
      {"trips", Card(), "--gap"},
      {"trips", Card(), "--gap", "-1"},
      {"trips", Card(), "--gap", "ten"},
      {"trips", Card("no-such-folder")},
      {"trips", Card(), Card()},
  };
  for (const QStringList& args : cases) {
    const ProcessRun run = Tool(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_EQ(run.out, QByteArray()) << args.join(' ').toStdString();
  }
}

}  // namespace
