/*
 * Checks how GPS tracks are built from NMEA RMC sentences: one sentence at a time, as a sequence
 * with held and back-filled positions, and out of MP4 and sidecar files. The sentence tests go
 * through Parse, which sizes a track, parses each sentence into its sample and then back-fills, so
 * they see the samples as they stand after both steps. Bad and edge-case sentences come from
 * replacing text in one sample body before Nmea frames it with its checksum. The file tests write
 * synthetic recordings to a temporary directory and read them back. The last test runs the
 * external gpsbabel program and fails where it is not installed.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "recordings/gps_track.h"
#include "synthetic_files.h"

namespace {

// Holds no '$' and no checksum, so a test can change a field first and have a matching sum
// computed afterwards. The replacements find a field by the commas around it; the last W has no
// comma after it, so a pattern like ",W," does not hit it.
const QByteArray kBody = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

// The samples are sized up front because each sentence is parsed into the sample of its own index.
// The index of the first valid sample starts at -1, for none yet, and is carried from call to call
// until the back-fill needs it.
DrivingTrack Parse(const std::vector<QByteArray>& sentences, int* firstValid = nullptr,
                   std::vector<int>* results = nullptr) {
  DrivingTrack t;
  t.samples.assign(sentences.size(), GpsSample{});
  t.sampleCount = int(sentences.size());
  int f = -1;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    // The result is kept before the back-fill runs, so a test can still tell a refused sentence
    // (0) from an accepted one (1) after its sample has been covered.
    const int r = ParseRmcSentence(sentences[i].constData(), sentences[i].size(), t, int(i), f);
    if (results) results->push_back(r);
  }
  BackFillTrack(t, f);
  if (firstValid) *firstValid = f;
  return t;
}

TEST(NmeaTest, WorkedExampleAndHemispheres) {
  const GpsSample s = Parse({Nmea(kBody)}).samples[0];
  EXPECT_EQ(s.status, 'A');
  EXPECT_EQ(s.isRmc, 1);
  EXPECT_EQ(s.time, 123519);
  EXPECT_EQ(s.date, 230394);
  EXPECT_EQ(s.mark, 0);
  EXPECT_EQ(s.latDegrees, 48);
  // Minutes become millionths of a degree: 7.038 / 60 = 0.1173, so 117300.
  EXPECT_EQ(s.latMicro, 117300);
  EXPECT_EQ(s.lngDegrees, 11);
  // The fraction is cut, not rounded: 31 / 60 = 0.5166666... gives 516666 and not 516667.
  EXPECT_EQ(s.lngMicro, 516666);
  EXPECT_DOUBLE_EQ(s.speedKnots, 22.4);
  EXPECT_EQ(s.latHemisphere, 'N');
  EXPECT_EQ(s.lngHemisphere, 'E');

  QByteArray southWest = kBody;
  // The south letter is lower-case on purpose; the sample must still hold a capital 'S'.
  southWest.replace(",N,", ",s,").replace(",E,", ",W,");
  const GpsSample sw = Parse({Nmea(southWest)}).samples[0];
  // Only the degrees carry the sign. -48 with 117300 means -48.1173, so the fraction counts away
  // from zero.
  EXPECT_EQ(sw.latDegrees, -48);
  EXPECT_EQ(sw.lngDegrees, -11);
  EXPECT_EQ(sw.latMicro, 117300);
  EXPECT_EQ(sw.lngMicro, 516666);
  EXPECT_EQ(sw.latHemisphere, 'S');

  // Half a degree west of the meridian: the sign lives in the hemisphere.
  const GpsSample w = Parse({Nmea("GPRMC,000001,A,3330.000,S,00030.000,W,0,0,010114")}).samples[0];
  EXPECT_EQ(w.latDegrees, -33);
  EXPECT_EQ(w.latMicro, 500000);
  EXPECT_EQ(w.lngDegrees, 0);
  EXPECT_EQ(w.lngMicro, 500000);
  EXPECT_EQ(w.lngHemisphere, 'W');
}

TEST(NmeaTest, FieldsAndChecksums) {
  // The result is the parser's return value; the other numbers are what the sample holds after the
  // back-fill.
  struct Case { const char* what; QByteArray sentence; int result; double speed; int date; int mark; char status; };
  QByteArray noSpeed = kBody;
  // The commas stay, so the fields behind the emptied one keep their places.
  noSpeed.replace(",022.4,", ",,");
  QByteArray noDate = kBody;
  noDate.replace(",230394,", ",,");
  QByteArray lower = Nmea(kBody);
  // Lowers just the two checksum digits. The sum of this body is 6A, so there is a letter whose
  // case can differ.
  lower = lower.left(lower.size() - 2) + lower.right(2).toLower();
  // Without a '*' the expected sum is 0: a last character that makes it 0.
  QByteArray zeroSum = "$GPRMC,,V,,,,,,,,,,N,";
  char x = 0;
  // The sum is the XOR of the characters after the '$'. Appending that value itself makes the
  // total x ^ x = 0.
  for (char c : zeroSum.mid(1)) x ^= c;
  zeroSum += x;
  // Mark 0 alone does not prove a good sample: a refused sentence leaves a zero sample, whose mark
  // is 0 as well, and only the status differs. A sentence with a fix but no date is accepted, yet
  // gets mark 2.
  const Case cases[] = {
      {"empty speed", Nmea(noSpeed), 1, 0, 230394, 0, 'A'},
      {"no date", Nmea(noDate), 1, 22.4, 0, 2, 'A'},
      {"lower-case checksum", lower, 1, 22.4, 230394, 0, 'A'},
      {"wrong checksum", "$" + kBody + "*00", 0, 0, 0, 0, 0},
      {"no star", "$" + kBody, 0, 0, 0, 0, 0},
      {"no star, sum 0", zeroSum, 1, 0, 0, 2, 'V'},
  };
  for (const Case& c : cases) {
    std::vector<int> r;
    // Each case is a track of its own, so no neighbour can lend it a position.
    const GpsSample s = Parse({c.sentence}, nullptr, &r).samples[0];
    EXPECT_EQ(r[0], c.result) << c.what;
    EXPECT_DOUBLE_EQ(s.speedKnots, c.speed) << c.what;
    EXPECT_EQ(s.date, c.date) << c.what;
    EXPECT_EQ(s.mark, c.mark) << c.what;
    EXPECT_EQ(s.status, c.status) << c.what;
  }
  // The last argument is the number of degree digits, 2 for latitude and 3 for longitude. A text
  // too short for them, like "12" with 3, gives zero.
  const NmeaCoordinate c = ParseNmeaCoordinate("4807.038", 8, 2);
  EXPECT_EQ(c.degrees, 48);
  EXPECT_EQ(c.micro, 117300);
  EXPECT_EQ(ParseNmeaCoordinate("", 0, 3).micro, 0);
  EXPECT_EQ(ParseNmeaCoordinate("12", 2, 3).degrees, 0);
}

TEST(NmeaTest, VoidFixesAndBadChecksumsHoldTheLastPosition) {
  const QByteArray v = Nmea("GPRMC,123515,V,,,,,,,230394,,,N");
  std::vector<int> r;
  // Parse starts from -1, so -2 could only remain if it never wrote the index.
  int first = -2;
  const DrivingTrack t = Parse({v, v, v, Nmea(kBody), "$" + kBody + "*00", v}, &first, &r);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(r, std::vector<int>({1, 1, 1, 1, 0, 1}));
  // The expected sample is the whole of number 3, time and status 'A' included, with speed and
  // mark changed. Samples 0 to 2 get it from the back-fill, 4 and 5 while parsing.
  GpsSample held = t.samples[3];
  held.speedKnots = 0;
  held.mark = 2;
  for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(t.samples[i], held) << i;
  EXPECT_EQ(t.samples[3].mark, 0);

  // Without an earlier valid sample a bad one stays as parsed (or zero).
  const DrivingTrack none = Parse({"$" + kBody + "*00", v});
  EXPECT_EQ(none.samples[0], GpsSample{});
  EXPECT_EQ(none.samples[1].status, 'V');
}

// Damaged sentences whose checksum still matches: numbers that cannot
// describe a place or a moment are refused like a wrong checksum, so they
// hold the last valid position, or leave a zero sample that the back-fill
// covers.
TEST(NmeaTest, NumbersOutOfRangeAreRefusedAsAWrongChecksumIs) {
  struct Case { const char* what; const char* from; const char* to; };
  const Case bad[] = {
      {"longitude of 20 digits", ",01131.000,", ",99999999999999999999,"},
      {"latitude minutes 60", ",4807.038,", ",4860.000,"},
      {"longitude minutes 75", ",01131.000,", ",01175.000,"},
      {"latitude 91 degrees", ",4807.038,", ",9100.000,"},
      {"latitude 90 and a bit", ",4807.038,", ",9000.001,"},
      {"longitude 181 degrees", ",01131.000,", ",18100.000,"},
      {"negative latitude field", ",4807.038,", ",-4807.038,"},
      {"time of 10 digits", ",123519,", ",9999999999,"},
      {"hour 24", ",123519,", ",240000,"},
      {"minute 60", ",123519,", ",126000,"},
      {"second 60", ",123519,", ",123560,"},
      {"negative time", ",123519,", ",-123519,"},
      {"date 2147483647", ",230394,", ",2147483647,"},
      {"month 13", ",230394,", ",231394,"},
      {"day 32", ",230394,", ",320394,"},
      {"30 February", ",230394,", ",300294,"},
      {"speed nan", ",022.4,", ",nan,"},
      {"speed inf", ",022.4,", ",inf,"},
      {"speed -inf", ",022.4,", ",-inf,"},
      {"negative speed", ",022.4,", ",-1.5,"},
      {"line feed as latitude hemisphere", ",N,", ",\n,"},
      {"line feed as longitude hemisphere", ",E,", ",\n,"},
      {"X as hemisphere", ",E,", ",X,"},
      {"fix without hemisphere", ",N,", ",,"},
  };
  const QByteArray good = Nmea(kBody);
  for (const Case& c : bad) {
    QByteArray body = kBody;
    // If the pattern were missing, the replacement would do nothing and the sentence would stay
    // valid.
    ASSERT_TRUE(body.contains(c.from)) << c.what;
    body.replace(c.from, c.to);
    // The sum is computed over the damaged body, so a refusal comes from the value and not from
    // the checksum.
    const QByteArray damaged = Nmea(body);
    // After a valid sample: its position held, speed 0, mark 2.
    std::vector<int> r;
    int first = -2;
    const DrivingTrack held = Parse({good, damaged}, &first, &r);
    EXPECT_EQ(r, std::vector<int>({1, 0})) << c.what;
    GpsSample copy = held.samples[0];
    copy.speedKnots = 0;
    copy.mark = 2;
    EXPECT_EQ(held.samples[1], copy) << c.what;
    // First in the track: never the first valid sample; the back-fill copies
    // the next valid one over it.
    r.clear();
    // Parse appends to the results, so they have to be emptied before this second call.
    const DrivingTrack filled = Parse({damaged, good}, &first, &r);
    EXPECT_EQ(r, std::vector<int>({0, 1})) << c.what;
    EXPECT_EQ(first, 1) << c.what;
    copy = filled.samples[1];
    copy.speedKnots = 0;
    copy.mark = 2;
    EXPECT_EQ(filled.samples[0], copy) << c.what;
    // Alone: a zero sample.
    EXPECT_EQ(Parse({damaged}).samples[0], GpsSample{}) << c.what;
  }

  // The edges that exist are kept.
  struct Edge { const char* what; const char* from; const char* to; };
  // Each edge sits next to a refused case: 9000.000 passes and 9000.001 does not. 59.99999 minutes
  // are 999999.83 millionths, which rounding would turn into a full 1000000.
  const Edge edges[] = {
      {"north pole", ",4807.038,", ",9000.000,"},
      {"180 degrees east", ",01131.000,", ",18000.000,"},
      {"latitude minutes 59.99999", ",4807.038,", ",4859.99999,"},
      {"last second of the day", ",123519,", ",235959,"},
      {"29 February 2000", ",230394,", ",290200,"},
      {"31 December 2079", ",230394,", ",311279,"},
      {"speed 0", ",022.4,", ",0.0,"},
  };
  for (const Edge& e : edges) {
    QByteArray body = kBody;
    body.replace(e.from, e.to);
    std::vector<int> r;
    const GpsSample s = Parse({Nmea(body)}, nullptr, &r).samples[0];
    EXPECT_EQ(r[0], 1) << e.what;
    EXPECT_TRUE(s.ValidPosition() && SampleInRange(s)) << e.what;
  }
  // The date is a number ddmmyy, so a leading zero is lost: 10114 is 01-01-14. Year 94 falls in
  // 1994, year 14 in 2014.
  EXPECT_EQ(GpsDate(230394), QDate(1994, 3, 23));
  EXPECT_EQ(GpsDate(10114), QDate(2014, 1, 1));
  EXPECT_FALSE(GpsDate(0).isValid());
}

// Every test gets a fresh object and thus a fresh directory, so file names can be used again
// across tests.
class TrackFileTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // The function returns a value, and the ASSERT macros need a void one.
    EXPECT_TRUE(WriteRecording(path, bytes));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(TrackFileTest, Mp4TextTrackLimitsAndHandlers) {
  const QByteArray rmc = Nmea(kBody);
  // 999 is the highest count whose samples are read. At 1000 the count is still reported and the
  // result is still 1, but the samples stay empty.
  for (int n : {3, 999, 1000}) {
    DrivingTrack t;
    EXPECT_EQ(ReadMp4Track(t, Write("a.mp4", Mp4WithTrack(450, std::vector<QByteArray>(n, rmc)))), 1);
    EXPECT_EQ(t.videoFrames, 450);
    EXPECT_EQ(t.sampleCount, n);
    EXPECT_EQ(int(t.samples.size()), n < 1000 ? n : 0) << n;
  }
  // Two offsets (a box of 24 bytes) are not read.
  DrivingTrack two;
  ReadMp4Track(two, Write("b.mp4", Mp4WithTrack(450, {rmc, rmc})));
  EXPECT_TRUE(two.samples.empty());
  EXPECT_EQ(two.sampleCount, 0);

  // An unknown box ahead of the tracks ends the walk.
  DrivingTrack unknown;
  // The result is 1 although no track was reached, so callers must look at the samples too.
  EXPECT_EQ(ReadMp4Track(unknown, Write("c.mp4", Mp4WithTrack(450, {rmc, rmc, rmc}, Box("abcd", "x")))), 1);
  EXPECT_EQ(unknown.videoFrames, 0);
  EXPECT_TRUE(unknown.samples.empty());
  // Known camera boxes are passed over.
  DrivingTrack known;
  ReadMp4Track(known, Write("d.mp4", Mp4WithTrack(450, {rmc, rmc, rmc}, Box("GPSI", "x") + Box("udta", "y"))));
  EXPECT_EQ(known.videoFrames, 450);
  EXPECT_EQ(known.samples.size(), 3u);

  // A sentence that is too short ends the reading: the rest stays zero.
  DrivingTrack shortOne;
  ReadMp4Track(shortOne, Write("e.mp4", Mp4WithTrack(450, {rmc, "$GPRMC,1", rmc})));
  EXPECT_EQ(shortOne.samples[0].status, 'A');
  EXPECT_EQ(shortOne.samples[2], GpsSample{});

  DrivingTrack unfinished, missing, other;
  // -1 stands for an unfinished recording, 0 for a missing file or one of another format.
  EXPECT_EQ(ReadMp4Track(unfinished, Write("f.mp4", QByteArray::fromHex("0000000209100000"))), -1);
  EXPECT_EQ(ReadMp4Track(missing, dir.filePath("none.mp4")), 0);
  EXPECT_EQ(ReadMp4Track(other, Write("g.mp4", "RIFF....AVI ")), 0);
}

TEST_F(TrackFileTest, SidecarSizeAndRecords) {
  const QByteArray rmc = Nmea(kBody);
  auto sidecar = [&](int records, int padTo = 0) {
    QByteArray b = "KESP";
    // The zero byte is appended by itself because a text literal would be cut at it. The header is
    // thus 5 bytes long.
    b.append('\0');
    for (int i = 0; i < records; ++i) b += char(rmc.size()) + rmc;
    if (padTo) b += QByteArray(padTo - b.size(), 'x');
    return b;
  };
  // Only the .DAT is written, while the reader is given the name of the .avi beside it, which does
  // not exist.
  auto read = [&](const QByteArray& bytes) {
    Write("20140101_123000.DAT", bytes);
    DrivingTrack t;
    t.sidecar = kSidecarFound;
    EXPECT_EQ(ReadSidecarTrack(t, dir.filePath("20140101_123000.avi")), 1);
    return t;
  };
  const int per = 1 + rmc.size();
  // A sentence of 68 characters and its length byte take 69 bytes: (65539 - 5) / 69 = 949 records.
  // The rest is filled with 'x', whose code 120 would pass as a length, but no '$' follows it.
  const int fit = (65539 - 5) / per;
  ASSERT_LT(fit, 1000);
  EXPECT_EQ(read(sidecar(fit, 65539)).samples.size(), std::size_t(fit));
  EXPECT_TRUE(read(sidecar(fit, 65540)).samples.empty());
  EXPECT_EQ(read(sidecar(3)).samples[2].latMicro, 117300);
  // Records stop at a length outside 23..127 or a missing '$'.
  QByteArray broken = sidecar(2) + char(10) + QByteArray(30, '$') + char(rmc.size()) + rmc;
  // The third record has a '$' but a length of 10, so the length alone ends the reading, and the
  // good record behind it is not reached.
  EXPECT_EQ(read(broken).sampleCount, 2);
  EXPECT_EQ(read("KESP").sampleCount, 0);

  DrivingTrack notFlagged;
  ReadSidecarTrack(notFlagged, dir.filePath("20140101_123000.avi"));
  EXPECT_TRUE(notFlagged.samples.empty());
}

// gpsbabel's NMEA reader is the outside reference for the coordinates.
TEST(NmeaOracleTest, CoordinatesAgreeWithGpsbabel) {
  // The fourth body has zero degrees on both axes, where only the hemisphere tells the sign; the
  // fifth lies just short of the pole and the 180th meridian.
  const std::vector<QByteArray> bodies = {
      "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
      "GPRMC,123520,A,3351.4821,S,15112.6543,E,010.0,045.0,230394,,,A",
      "GPRMC,123521,A,4043.2211,N,07400.1234,W,030.1,270.0,230394,,,A",
      "GPRMC,123522,A,0000.5000,S,00030.0000,W,001.0,180.0,230394,,,A",
      "GPRMC,123523,A,8959.9999,N,17959.9999,E,000.0,000.0,230394,,,A",
  };
  std::vector<QByteArray> sentences;
  QByteArray file;
  for (const QByteArray& b : bodies) {
    sentences.push_back(Nmea(b));
    file += sentences.back() + "\r\n";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(WriteRecording(dir.filePath("in.nmea"), file));
  QProcess babel;
  babel.start("gpsbabel", {"-i", "nmea", "-f", dir.filePath("in.nmea"), "-o", "gpx", "-F", "-"});
  // Also false when the program cannot be started, so a missing gpsbabel fails the test instead of
  // skipping it.
  ASSERT_TRUE(babel.waitForFinished(30000)) << "gpsbabel is missing";
  ASSERT_EQ(babel.exitCode(), 0) << babel.readAllStandardError().constData();
  const QString gpx = QString::fromUtf8(babel.readAllStandardOutput());
  // The raw string needs its own delimiter, as the pattern itself contains a bracket followed by a
  // quote.
  QRegularExpression point(R"re(<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)")re");
  std::vector<std::pair<double, double>> expected;
  for (auto it = point.globalMatch(gpx); it.hasNext();) {
    const auto m = it.next();
    expected.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  // Points are compared by index below, which makes sense only if none was dropped.
  ASSERT_EQ(expected.size(), bodies.size()) << gpx.toStdString();
  const DrivingTrack t = Parse(sentences);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const GpsSample& s = t.samples[i];
    // The sign is applied last. For -33 degrees and 858035 millionths this gives -33.858035;
    // adding the fraction to the signed degrees would give -32.141965.
    const double lat = (std::abs(s.latDegrees) + s.latMicro / 1e6) * (s.latHemisphere == 'S' ? -1 : 1);
    const double lon = (std::abs(s.lngDegrees) + s.lngMicro / 1e6) * (s.lngHemisphere == 'W' ? -1 : 1);
    // One millionth of a degree leaves room for the cut fraction.
    EXPECT_NEAR(lat, expected[i].first, 1e-6) << bodies[i].constData();
    EXPECT_NEAR(lon, expected[i].second, 1e-6) << bodies[i].constData();
  }
}

}  // namespace
