// The speed readout and the caption texts of a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/playback/info_text.h"

namespace {

// Feeds hand-built GPS samples and recording entries to the speed readout and the caption builder
// and compares the exact strings, padding included. Fix makes a valid sample, which the tests copy
// and spoil one field at a time; Entry supplies the kind of file and its start time. Times and
// dates are packed as decimal digits: 233045 is 23:30:45 and 311214 is 31 December 2014. The clock
// arithmetic uses the C library's time zone, so the fixture sets TZ before each test and puts the
// earlier value back afterwards.
GpsSample Fix(std::int32_t time, std::int32_t date, double knots, char ns, int latDeg, int latMicro, char ew,
              int lngDeg, int lngMicro) {
  GpsSample s;
  s.status = 'A';
  s.isRmc = 1;
  s.latHemisphere = ns;
  s.latDegrees = latDeg;
  s.latMicro = latMicro;
  s.lngHemisphere = ew;
  s.lngDegrees = lngDeg;
  s.lngMicro = lngMicro;
  s.speedKnots = knots;
  s.time = time;
  s.date = date;
  return s;
}

RecordingEntry Entry(int kind, int year, int month, int day, int hour, int minute, int second) {
  RecordingEntry e;
  e.kind = kind;
  e.year = year;
  e.month = month;
  e.day = day;
  e.hour = hour;
  e.minute = minute;
  e.second = second;
  return e;
}

class InfoTextTest : public ::testing::Test {
 protected:
  // The clock arithmetic is local time: fix the zone.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    savedTz = tz ? tz : "";
    hadTz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library read TZ again after the change.
    tzset();
  }
  void TearDown() override {
    // An unset TZ and an empty one are different settings, so hadTz decides between restoring and
    // removing.
    if (hadTz) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string savedTz;
  bool hadTz = false;
};

// Knots are multiplied by 1.852. An MP4 entry or no entry adds 0.5 before truncating, an AVI entry
// only truncates. Zero and negative speeds give dashes and a panel value of -1.
TEST_F(InfoTextTest, ShowSpeed) {
  const RecordingEntry mp4 = Entry(KindMp4, 2014, 1, 1, 12, 30, 0);
  const RecordingEntry avi = Entry(KindAvi, 2014, 1, 1, 12, 30, 0);
  struct Case {
    double knots;
    const RecordingEntry* entry;
    const char* text;
    int panel;
  };
  const Case cases[] = {
      {10, &mp4, "    19", 19},      // 18.52 + 0.5, truncated
      {10, &avi, "    18", 18},      // 18.52 truncated
      {10, nullptr, "    19", 19},   // no entry: rounded
      {0, &mp4, "    ---", -1},
      {0, &avi, "    ---", -1},
      {-1, nullptr, "    ---", -1},
      {0.2, &avi, "    0", 0},       // a speed, though below 1 km/h
      {54, &mp4, "    100", 100},    // 100.008
      {53.725, &mp4, "    99", 99},  // 99.4987
  };
  for (const Case& c : cases) {
    const SpeedReadout r = ShowSpeed(c.knots, c.entry);
    EXPECT_EQ(r.labelText.toStdString(), c.text) << c.knots;
    EXPECT_EQ(r.panelValue, c.panel) << c.knots;
  }
}

// The clock comes from sample 0 plus the position, not from the sample of that second: 23:30:00
// plus 4 hours plus 45 seconds is 03:30:45 on the next day, here also the next year. Speed is
// truncated, so 5 knots, 9.26 km/h, reads 009.
TEST_F(InfoTextTest, DrawInfoText) {
  const GpsSample newYear = Fix(233000, 311214, 5, 'N', 37, 0, 'E', 126, 0);
  const GpsSample seoul = Fix(233045, 311214, 32.4, 'N', 37, 566666, 'E', 126, 977963);
  GpsSample copied = seoul;
  copied.mark = 2;
  GpsSample noFix = seoul;
  noFix.status = 'V';
  GpsSample backwards = seoul;
  // A negative speed is shown as 000, but the sample still counts and its position is printed.
  backwards.speedKnots = -3;
  // The sign is carried by the degrees alone and printed after the hemisphere letter, which gives
  // S-33.500000.
  const GpsSample south = Fix(233046, 311214, 1, 'S', -33, 500000, 'W', -70, 250000);

  std::vector<GpsSample> drive(60, newYear);
  drive[45] = seoul;
  drive[46] = south;
  drive[47] = copied;
  drive[48] = noFix;
  drive[49] = backwards;
  // Sample 0 has no fix here, so the clock falls back to the entry's start time even at second 3,
  // where the sample itself is valid.
  std::vector<GpsSample> lateFix(10, noFix);
  lateFix[3] = seoul;

  const RecordingEntry avi = Entry(KindAvi, 2014, 1, 1, 12, 33, 0);
  const RecordingEntry yearEnd = Entry(KindAvi, 2014, 12, 31, 23, 59, 50);
  // The text without data differs from a real reading of zero: a small k, and two digits of
  // latitude instead of three.
  const char* noData = "000km/h N00.000000 E000.000000";
  struct Case {
    int second;
    const std::vector<GpsSample>* samples;
    const RecordingEntry* entry;
    const char* line;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      // Sample 0 valid at 23:30:00 on 31 December 2014: plus 4 hours.
      {0, &drive, &avi, "009 Km/h N037.000000 E126.000000", "2015/01/01", "03:30:00"},
      {45, &drive, &avi, "060 Km/h N037.566666 E126.977963", "2015/01/01", "03:30:45"},
      {46, &drive, &avi, "001 Km/h S-33.500000 W-70.250000", "2015/01/01", "03:30:46"},
      {47, &drive, &avi, noData, "2015/01/01", "03:30:47"},  // a copied sample
      {48, &drive, &avi, noData, "2015/01/01", "03:30:48"},  // no fix
      {49, &drive, &avi, "000 Km/h N037.566666 E126.977963", "2015/01/01", "03:30:49"},
      {60, &drive, &avi, noData, "2015/01/01", "03:31:00"},  // beyond the track
      {3600, &drive, &avi, noData, "2015/01/01", "04:30:00"},
      // Without a valid sample 0 the file name's time runs with the position.
      {3, &lateFix, &avi, "060 Km/h N037.566666 E126.977963", "2014/01/01", "12:33:03"},
      {75, nullptr, &avi, noData, "2014/01/01", "12:34:15"},
      {15, nullptr, &yearEnd, noData, "2015/01/01", "00:00:05"},
  };
  for (const Case& c : cases) {
    const GpsSample* samples = c.samples ? c.samples->data() : nullptr;
    const int count = c.samples ? int(c.samples->size()) : 0;
    const InfoTexts t = DrawInfoText(c.second, samples, count, c.entry);
    EXPECT_EQ(QString::fromStdU16String(t.text1).toStdString(), std::string("ORVANTE(KESP)\r\n") + c.line) << c.second;
    EXPECT_EQ(QString::fromStdU16String(t.text2).toStdString(), std::string(c.date) + "\r\n    " + c.time) << c.second;
  }
}

// Daylight saving is the C library's: a clock that starts before the change
// and runs past it shows the local time after the change.
TEST_F(InfoTextTest, LocalTimeFollowsDaylightSaving) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // Summer time starts on the last Sunday of March, 30 March in 2014, at 02:00. Sixty seconds
  // after 01:59:30 would be 02:00:30, which the jump of one hour turns into 03:00:30.
  const RecordingEntry before = Entry(KindAvi, 2014, 3, 30, 1, 59, 30);
  const InfoTexts t = DrawInfoText(60, nullptr, 0, &before);
  EXPECT_EQ(QString::fromStdU16String(t.text2).toStdString(), "2014/03/30\r\n    03:00:30");
}

}  // namespace
