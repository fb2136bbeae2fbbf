// Trips of a card and what the tool makes of one: the grouping by the gap,
// the distance and speed along the GPS track, and an unfinished recording
// between two trips. The card comes from the camera writer.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

ProcessRun Tool(const QStringList& args) { return RunProgram(TestBinFile("roavix-tool"), args); }

double Haversine(double lat1, double lng1, double lat2, double lng2) {
  const double r = M_PI / 180, a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lng2 - lng1) * r / 2);
  return 2 * 6371008.8 * std::asin(std::sqrt(a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b));
}

// The card, made once for the suite: three recordings of 5 s that follow
// each other within 1 s (the names share a minute: the seconds come from the
// MP4 header), one 23 s later, an unfinished recording and one more after it.
class TripCard : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    card = new QTemporaryDir;
    struct Recording { const char* name; const char* start; int offset; bool unfinished; };
    const Recording recordings[] = {
        {"0101123000011.mp4", "2014-01-01T12:30:00", 0, false},
        {"0101123000012.mp4", "2014-01-01T12:30:06", 6, false},
        {"0101123000013.mp4", "2014-01-01T12:30:12", 12, false},
        {"0101123000014.mp4", "2014-01-01T12:30:40", 40, false},
        {"0101123100015.mp4", "2014-01-01T12:31:00", 60, true},
        {"0101123100016.mp4", "2014-01-01T12:31:05", 65, false},
    };
    for (const Recording& r : recordings) {
      const QString path = card->filePath(r.name);
      QStringList args{"--cache", ROAVIX_ENCODE_CACHE, "--start", r.start, "--drive-offset", QString::number(r.offset)};
      args << (r.unfinished ? QStringList{card->filePath("twin.mp4"), "--unfinished", path} : QStringList{path});
      const ProcessRun writer = RunProgram(ROAVIX_CAMERA_WRITER, args, 300000);
      ASSERT_EQ(writer.exitCode, 0) << writer.err.constData();
    }
    ASSERT_TRUE(QFile::remove(card->filePath("twin.mp4")));
  }
  static void TearDownTestSuite() { delete card; }
  static QString Card(const QString& name = {}) { return name.isEmpty() ? card->path() : card->filePath(name); }
  static QTemporaryDir* card;
};
QTemporaryDir* TripCard::card = nullptr;

QStringList Names(const QJsonArray& recordings) {
  QStringList names;
  for (const auto& r : recordings) names << QFileInfo(r.toObject()["path"].toString()).fileName().left(13);
  return names;
}

TEST_F(TripCard, TheGapSplitsTripsAndAnUnfinishedRecordingEndsOne) {
  const struct {
    QStringList args;
    QList<QStringList> trips;
  } cases[] = {
      {{}, {{"0101123000011", "0101123000012", "0101123000013"}, {"0101123000014"}, {"0101123100016"}}},
      {{"--gap", "30"}, {{"0101123000011", "0101123000012", "0101123000013", "0101123000014"}, {"0101123100016"}}},
      {{"--gap", "0"},
       {{"0101123000011"}, {"0101123000012"}, {"0101123000013"}, {"0101123000014"}, {"0101123100016"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ProcessRun run = Tool(QStringList{"trips", Card()} + c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    QList<QStringList> trips;
    for (const auto& t : out["trips"].toArray()) trips << Names(t.toObject()["recordings"].toArray());
    EXPECT_EQ(trips, c.trips) << run.out.constData();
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
