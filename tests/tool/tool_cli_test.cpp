// roavix-tool's conventions for scripts, and its outputs of damaged GPS data.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recordings/synthetic_files.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

// Runs the built tool with these arguments and hands back its exit code, stdout and stderr apart,
// which lets the tests check that results and messages go to the right stream.
ProcessRun Tool(const QStringList& args) { return RunProgram(TestBinFile("roavix-tool"), args); }

TEST(ToolConventionsTest, HelpAndVersion) {
  for (const char* command :
       {"probe", "catalogue", "track", "trips", "bundle", "export", "repair", "defog", "play", "skin-sheet", "control-sheet"}) {
    for (const char* help : {"--help", "-h"}) {
      const ProcessRun run = Tool({command, help});
      EXPECT_EQ(run.exitCode, 0) << command << " " << help;
      EXPECT_TRUE(run.out.startsWith(QByteArray("usage: roavix-tool ") + command + " ")) << run.out.constData();
      EXPECT_EQ(run.err, QByteArray()) << command;
    }
  }
  // The help may follow other arguments.
  EXPECT_EQ(Tool({"track", "x.mp4", "--format", "gpx", "--help"}).exitCode, 0);

  const ProcessRun version = Tool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, QByteArray("roavix-tool " ROAVIX_VERSION "\n"));
  const ProcessRun help = Tool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("  track FILE")) << help.out.constData();
  EXPECT_EQ(Tool({}).exitCode, 2);
  EXPECT_EQ(Tool({"no-such-command"}).exitCode, 2);
}

TEST(ToolConventionsTest, FilesThatCannotBeReadAreErrors) {
  QTemporaryDir dir;
  const QString good = dir.filePath("0101123000012.mp4");
  ASSERT_TRUE(WriteRecording(good, CameraMp4Header(), 10 * kMiB));
  const QString locked = dir.filePath("0101123100012.mp4");
  ASSERT_TRUE(WriteRecording(locked, CameraMp4Header(), 10 * kMiB));
  // Write permission alone takes the owner's right to read, while the file stays in place with its
  // full size.
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
  // The folder bears a recording's name, so the name alone cannot tell it from a file.
  ASSERT_TRUE(QDir(dir.path()).mkdir("0101123200012.mp4"));
  const QString missing = dir.filePath("0101123300012.mp4");
  const QString pipe = dir.filePath("0101123400012.mp4");
  // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer
  // and hang the test, so the tool has to look at the file's type first.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

  struct Case { const char* what; QStringList args; const char* message; };
  // The first case names a good file before the missing one: a single bad argument must fail the
  // whole call, and the good file's result must not be printed either.
  const Case cases[] = {
      {"probe of a missing file", {"probe", good, missing}, "no such file"},
      {"probe of a locked file", {"probe", locked}, "permission denied"},
      {"probe of a folder", {"probe", dir.filePath("0101123200012.mp4")}, "a folder"},
      {"track of a missing file", {"track", missing}, "no such file"},
      {"track of a missing AVI", {"track", dir.filePath("20140101_123300.avi")}, "no such file"},
      {"track of a locked file", {"track", locked}, "permission denied"},
      {"probe of a named pipe", {"probe", pipe}, "not a regular file"},
  };
  for (const Case& c : cases) {
    if (QByteArray(c.message) == "permission denied" && ::geteuid() == 0) continue;  // root reads it anyway
    const ProcessRun run = Tool(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.constData();
    // A script that reads stdout must not get half a result from a failed call.
    EXPECT_EQ(run.out, QByteArray()) << c.what;
  }
  // The counterpart to the first case: the good file alone succeeds with one entry, so the failure
  // there came from the missing path.
  const ProcessRun probe = Tool({"probe", good});
  EXPECT_EQ(probe.exitCode, 0) << probe.err.constData();
  EXPECT_EQ(QJsonDocument::fromJson(probe.out).array().size(), 1);
}

// A sidecar: "KESP", one byte, then records of a length byte and a sentence.
QByteArray Sidecar(const std::vector<QByteArray>& sentences) {
  // The length is given because the fifth byte is a zero, at which a plain C string would end.
  QByteArray b("KESP\0", 5);
  // The length must fit in one byte, so a sentence can have at most 255 bytes; those used here are
  // far shorter.
  for (const QByteArray& s : sentences) b += char(s.size()) + s;
  return b;
}

// A missing sidecar is no error: each format still gives a well-formed output, just without
// samples.
TEST(ToolTrackTest, AviWithoutSidecarGivesAnEmptyTrack) {
  QTemporaryDir dir;
  const QString avi = dir.filePath("20140101_123300.avi");
  ASSERT_TRUE(WriteRecording(avi, AviHeader(90, 1920, 1080), 10 * kMiB));
  for (const char* format : {"json", "csv", "gpx"}) {
    const ProcessRun run = Tool({"track", avi, "--format", format});
    EXPECT_EQ(run.exitCode, 0) << format << run.err.constData();
    if (QByteArray(format) == "json") {
      const QJsonObject t = QJsonDocument::fromJson(run.out).object();
      EXPECT_EQ(t["sampleCount"].toInt(), 0);
      EXPECT_TRUE(t["samples"].toArray().isEmpty());
      // The frame count comes from the AVI header written above, so it is known even without GPS
      // data.
      EXPECT_EQ(t["videoFrames"].toInt(), 90);
    } else if (QByteArray(format) == "csv") {
      // One newline means the header row alone.
      EXPECT_EQ(run.out.count('\n'), 1) << run.out.constData();
    } else {
      EXPECT_FALSE(run.out.contains("<trkpt")) << run.out.constData();
    }
  }
}

// A sidecar that is there but cannot be read is bad input (exit 2, its name
// and the reason on stderr, nothing on stdout); a missing one is no error.
TEST(ToolTrackTest, ASidecarThatCannotBeReadIsBadInput) {
  struct Case {
    const char* what;
    std::function<bool(const QString&)> put;
    const char* message;  // nullptr: exit 0 and nothing on stderr
  };
  const Case cases[] = {
      {"missing", [](const QString&) { return true; }, nullptr},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, " cannot be read: a folder, not a file"},
      {"a named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       " cannot be read: not a regular file (a named pipe)"},
      {"too large", [](const QString& p) { return WriteRecording(p, QByteArray("KESP\0", 5), 65540); },
       " cannot be read: too large (65540 bytes; at most 65539)"},
      {"not a sidecar", [](const QString& p) { return WriteRecording(p, "GPS!data"); },
       " is none (it does not begin with KESP)"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString avi = dir.filePath("20140101_123300.avi");
    const QString sidecar = dir.filePath("20140101_123300.DAT");
    ASSERT_TRUE(WriteRecording(avi, AviHeader(90, 1920, 1080), 10 * kMiB));
    ASSERT_TRUE(c.put(sidecar)) << c.what;
    const ProcessRun run = Tool({"track", avi});
    if (!c.message) {
      EXPECT_EQ(run.exitCode, 0) << c.what;
      EXPECT_EQ(run.err, QByteArray()) << c.what;
      continue;
    }
    EXPECT_EQ(run.exitCode, 2) << c.what;
    EXPECT_TRUE(run.err.contains((avi + ": its GPS sidecar " + sidecar + c.message).toUtf8()))
        << c.what << ": " << run.err.constData();
    EXPECT_EQ(run.out, QByteArray()) << c.what;
  }
}

// One field of a valid sentence replaced, the checksum made to match.
QByteArray Damaged(const QByteArray& body, const char* from, const char* to) {
  // The replacement hits every occurrence, so callers include the commas around a field to pin
  // down one. The checksum is computed afterwards, so a reader cannot turn the sentence down for
  // its checksum and has to judge the field itself.
  QByteArray b = body;
  b.replace(from, to);
  return Nmea(b);
}

// The damaged sentences a fuzzer brought, between valid ones: no output
// carries their numbers, GPX passes a schema check and gpsbabel, CSV parses.
TEST(ToolTrackTest, DamagedSentencesNeverReachTheOutputs) {
  const QByteArray body = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
  const QByteArray later = "GPRMC,123526,A,4807.100,N,01131.100,E,010.0,084.4,230394,003.1,W";
  const std::vector<QByteArray> sentences = {
      Nmea(body),
      Damaged(body, ",01131.000,", ",99999999999999999999,"),
      Damaged(body, ",123519,", ",9999999999,"),
      Damaged(body, ",230394,", ",2147483647,"),
      Damaged(body, ",022.4,", ",nan,"),
      Damaged(body, ",022.4,", ",inf,"),
      Damaged(body, ",N,", ",\n,"),
      Nmea(later),
  };
  const int n = int(sentences.size());
  QTemporaryDir dir;
  const QString avi = dir.filePath("20140101_123300.avi");
  ASSERT_TRUE(WriteRecording(avi, AviHeader(240, 1920, 1080), 10 * kMiB));
  ASSERT_TRUE(WriteRecording(dir.filePath("20140101_123300.DAT"), Sidecar(sentences)));
  // The same sentences in an MP4 text track.
  const QString mp4 = dir.filePath("0101123000012.mp4");
  ASSERT_TRUE(WriteRecording(mp4, Mp4WithTrack(240, sentences), 10 * kMiB));

  for (const QString& path : {avi, mp4}) {
    const ProcessRun json = Tool({"track", path});
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    const QJsonArray samples = QJsonDocument::fromJson(json.out).object()["samples"].toArray();
    ASSERT_EQ(samples.size(), n);
    for (int k = 0; k < n; ++k) {
      const QJsonObject s = samples[k].toObject();
      const bool damaged = k > 0 && k < n - 1;
      // Each damaged second holds the first position, with speed 0.
      EXPECT_EQ(s["mark"].toInt(), damaged ? 2 : 0) << k;
      EXPECT_TRUE(s["valid"].toBool()) << k;
      EXPECT_NEAR(s["lat"].toDouble(), k < n - 1 ? 48.1173 : 48.118333, 1e-6) << k;
      EXPECT_NEAR(s["lng"].toDouble(), k < n - 1 ? 11.516666 : 11.518333, 1e-6) << k;
      EXPECT_EQ(s["utc"].toString(), k < n - 1 ? "1994-03-23T12:35:19Z" : "1994-03-23T12:35:26Z") << k;
      EXPECT_DOUBLE_EQ(s["speedKmh"].toDouble(), damaged ? 0 : k == 0 ? 41.485 : 18.52) << k;
      EXPECT_EQ(s["latHemisphere"].toString(), "N") << k;
      EXPECT_TRUE(s["speedKnots"].isDouble()) << k;
    }

    // GPX: the two real fixes, well-formed for a schema and for gpsbabel.
    const ProcessRun gpx = Tool({"track", path, "--format", "gpx"});
    ASSERT_EQ(gpx.exitCode, 0);
    const QString gpxFile = dir.filePath("t.gpx");
    ASSERT_TRUE(WriteRecording(gpxFile, gpx.out));
    const ProcessRun schema = RunProgram("xmllint", {"--noout", "--schema", GPX_SUBSET_XSD, gpxFile});
    EXPECT_EQ(schema.exitCode, 0) << schema.err.constData();
    const ProcessRun babel = RunProgram("gpsbabel", {"-t", "-i", "gpx", "-f", gpxFile, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(babel.exitCode, 0) << babel.err.constData();
    EXPECT_EQ(babel.out.trimmed().split('\n').size(), 1 + 2) << babel.out.constData();

    // KML: the same two fixes as one line, valid for the schema's rules.
    const ProcessRun kml = Tool({"track", path, "--format", "kml"});
    ASSERT_EQ(kml.exitCode, 0) << kml.err.constData();
    const QString kmlFile = dir.filePath("t.kml");
    ASSERT_TRUE(WriteRecording(kmlFile, kml.out));
    const ProcessRun kmlSchema = RunProgram("xmllint", {"--noout", "--schema", KML_SUBSET_XSD, kmlFile});
    EXPECT_EQ(kmlSchema.exitCode, 0) << kmlSchema.err.constData() << kml.out.constData();
    EXPECT_TRUE(kml.out.contains("<coordinates>11.516666,48.117300 11.518333,48.118333</coordinates>"))
        << kml.out.constData();

    // CSV: a header and one row per second, every row of the header's width,
    // every number a number.
    const ProcessRun csv = Tool({"track", path, "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0);
    QList<QByteArray> rows = csv.out.split('\n');
    ASSERT_EQ(rows.takeLast(), QByteArray());
    ASSERT_EQ(rows.size(), 1 + n) << csv.out.constData();
    const QList<QByteArray> header = rows[0].split(',');
    const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
    const QRegularExpression iso("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$");
    for (int r = 1; r < rows.size(); ++r) {
      const QList<QByteArray> cells = rows[r].split(',');
      ASSERT_EQ(cells.size(), header.size()) << rows[r].constData();
      for (int c = 0; c < cells.size(); ++c) {
        const QByteArray name = header[c], cell = cells[c];
        if (name == "status" || name.endsWith("Hemisphere"))
          EXPECT_TRUE(cell.isEmpty() || QByteArray("AVNSEW").contains(cell)) << name.constData() << r;
        else if (name == "utc")
          EXPECT_TRUE(iso.match(QString(cell)).hasMatch()) << cell.constData();
        else
          EXPECT_TRUE(number.match(QString(cell)).hasMatch()) << name.constData() << "=" << cell.constData();
      }
      // The same speed in both units.
      const int kmh = header.indexOf("speedKmh"), mph = header.indexOf("speedMph");
      ASSERT_GE(mph, 0);
      EXPECT_NEAR(cells[mph].toDouble(), cells[kmh].toDouble() / 1.609344, 0.0015) << r;
    }
  }
}

// Several recordings (a trip) give one GPX track with a segment each and one
// KML placemark each; a recording without a fix adds an empty segment and no
// placemark, one with a single fix a point. JSON and CSV take one recording.
TEST(ToolTrackTest, SeveralRecordingsGiveOneTrackOfSegments) {
  QTemporaryDir dir;
  const auto fix = [](const char* time, const char* lat) {
    return Nmea(QByteArray("GPRMC,") + time + ",A," + lat + ",N,01131.000,E,022.4,084.4,230394,003.1,W");
  };
  const QByteArray noFix = Nmea("GPRMC,123600,V,,,,,,,230394,,");
  struct File { const char* name; std::vector<QByteArray> sentences; };
  const File files[] = {
      {"0323123500012.mp4", {fix("123500", "4807.000"), fix("123501", "4807.010"), fix("123502", "4807.020")}},
      {"0323123600012.mp4", {noFix, noFix, noFix}},
      {"0323123700012.mp4", {fix("123700", "4807.100"), noFix, noFix}},
  };
  QStringList paths;
  for (const File& f : files) {
    paths << dir.filePath(f.name);
    ASSERT_TRUE(WriteRecording(paths.back(), Mp4WithTrack(60, f.sentences), 10 * kMiB));
  }
  const ProcessRun gpx = Tool(QStringList{"track"} + paths + QStringList{"--format", "gpx"});
  ASSERT_EQ(gpx.exitCode, 0) << gpx.err.constData();
  EXPECT_EQ(gpx.out.count("<trk>"), 1);
  EXPECT_EQ(gpx.out.count("<trkseg>"), 3);
  EXPECT_EQ(gpx.out.count("<trkpt "), 4);
  const QString gpxFile = dir.filePath("trip.gpx");
  ASSERT_TRUE(WriteRecording(gpxFile, gpx.out));
  EXPECT_EQ(RunProgram("xmllint", {"--noout", "--schema", GPX_SUBSET_XSD, gpxFile}).exitCode, 0);

  const ProcessRun kml = Tool(QStringList{"track"} + paths + QStringList{"--format", "kml"});
  ASSERT_EQ(kml.exitCode, 0) << kml.err.constData();
  EXPECT_EQ(kml.out.count("<Placemark>"), 2) << kml.out.constData();
  EXPECT_EQ(kml.out.count("<LineString>"), 1);
  EXPECT_EQ(kml.out.count("<Point>"), 1);
  EXPECT_TRUE(kml.out.contains("<TimeSpan><begin>1994-03-23T12:35:00Z</begin><end>1994-03-23T12:35:02Z</end>"))
      << kml.out.constData();
  const QString kmlFile = dir.filePath("trip.kml");
  ASSERT_TRUE(WriteRecording(kmlFile, kml.out));
  const ProcessRun schema = RunProgram("xmllint", {"--noout", "--schema", KML_SUBSET_XSD, kmlFile});
  EXPECT_EQ(schema.exitCode, 0) << schema.err.constData();

  for (const char* format : {"json", "csv"}) {
    const ProcessRun run = Tool(QStringList{"track"} + paths + QStringList{"--format", format});
    EXPECT_EQ(run.exitCode, 2) << format;
    EXPECT_EQ(run.out, QByteArray()) << format;
  }
}

TEST(ToolCatalogueTest, RowsTellTheLockAndTheWholeDateTheNameGives) {
  QTemporaryDir dir;
  ASSERT_TRUE(WriteRecording(dir.filePath("0203123456789.mp4"), CameraMp4Header(), 10 * kMiB));
  const QString locked = dir.filePath("20150607_080910.avi");
  ASSERT_TRUE(WriteRecording(locked, AviHeader(90, 1920, 1080), 10 * kMiB));
  // Without the owner's write permission the file counts as locked, which the catalogue reports as
  // readOnly.
  ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
  const ProcessRun run = Tool({"catalogue", dir.path()});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QJsonArray rows = QJsonDocument::fromJson(run.out).object()["rows"].toArray();
  ASSERT_EQ(rows.size(), 2) << run.out.constData();
  // The rows are expected in name order: "0203..." comes before "2015...".
  const QJsonObject mp4 = rows[0].toObject(), avi = rows[1].toObject();
  EXPECT_EQ(mp4["key"].toString(), "0203123456789.mp4");
  EXPECT_FALSE(mp4["readOnly"].toBool());
  // toBool() also gives false for a missing key, so this proves that the key is there with a real
  // false.
  EXPECT_TRUE(mp4["readOnly"].isBool());
  EXPECT_EQ(mp4["month"].toInt(), 2);
  EXPECT_EQ(mp4["day"].toInt(), 3);
  EXPECT_EQ(mp4["hour"].toInt(), 12);
  EXPECT_EQ(mp4["minute"].toInt(), 34);
  // The digits 0203 1234 give month, day, hour and minute; the 56789 after them must not be taken
  // for seconds. isNull() is false for a missing key, so the tool has to write the null itself.
  EXPECT_TRUE(mp4["year"].isNull());
  EXPECT_TRUE(mp4["second"].isNull());
  EXPECT_TRUE(mp4["recorded"].isNull());
  EXPECT_TRUE(avi["readOnly"].toBool());
  EXPECT_EQ(avi["year"].toInt(), 2015);
  EXPECT_EQ(avi["second"].toInt(), 10);
  EXPECT_EQ(avi["recorded"].toString(), "2015-06-07T08:09:10");
  // The short form leaves out the year and the seconds even where the name gives them.
  EXPECT_EQ(avi["datetime"].toString(), "06-07 08:09");
}

// The review sheets draw their texts in the language asked for; a font with
// Hangul and kana is installed for them.
TEST(ToolSheetsTest, LanguageOption) {
  QTemporaryDir dir;
  for (const char* command : {"control-sheet", "skin-sheet"}) {
    for (int language : {1033, 1041, 1042, 1049}) {
      // Each command and language gets its own file, so the check that it exists cannot be met by
      // an earlier run's output.
      const QString out = dir.filePath(QString("%1-%2.png").arg(command).arg(language));
      const ProcessRun run = Tool({command, out, "--language", QString::number(language)});
      ASSERT_EQ(run.exitCode, 0) << command << " " << language << run.err.constData();
      const QJsonObject report = QJsonDocument::fromJson(run.out).object();
      // The two reports name the language under different keys.
      EXPECT_EQ(report[QByteArray(command) == "skin-sheet" ? "uiLanguage" : "language"].toInt(), language)
          << command << run.out.constData();
      EXPECT_TRUE(QFile::exists(out));
    }
    // An unsupported language is refused with the list of valid ones, not replaced by a default.
    const ProcessRun bad = Tool({command, dir.filePath("x.png"), "--language", "1040"});
    EXPECT_EQ(bad.exitCode, 2) << command;
    EXPECT_TRUE(bad.err.contains("1033, 1041, 1042 or 1049")) << bad.err.constData();
  }
  // Judged by the output: an empty list means no installed font covers the language, and the
  // sheets could not show its letters.
  for (const char* lang : {":lang=ko", ":lang=ja"}) {
    const ProcessRun fonts = RunProgram("fc-list", {lang, "family"});
    EXPECT_FALSE(fonts.out.trimmed().isEmpty()) << "no font for " << lang;
  }
}

}  // namespace
