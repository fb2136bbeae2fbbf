// The speed readout and the caption texts of a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/playback/info_text.h"
#include "app/playback/play_clock.h"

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

TEST_F(InfoTextTest, ShowSpeed) {
  const RecordingEntry mp4 = Entry(KindMp4, 2014, 1, 1, 12, 30, 0);
  const RecordingEntry avi = Entry(KindAvi, 2014, 1, 1, 12, 30, 0);
  struct Case {
    double knots;
    const RecordingEntry* entry;
    const char* text;
    int panel;
    SpeedUnit unit = SpeedUnit::Kmh;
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
      {10, &mp4, "    12", 12, SpeedUnit::Mph},  // 11.5078 rounded
      {10, &avi, "    11", 11, SpeedUnit::Mph},  // truncated
      {52.1, &mp4, "    60", 60, SpeedUnit::Mph},
      {0, &mp4, "    ---", -1, SpeedUnit::Mph},
  };
  for (const Case& c : cases) {
    const SpeedReadout r = ShowSpeed(c.knots, c.entry, c.unit);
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

TEST_F(InfoTextTest, MilesPerHourInTheCaptions) {
  const RecordingEntry avi = Entry(KindAvi, 2014, 1, 1, 12, 30, 0);
  const std::vector<GpsSample> drive(2, Fix(120000, 10114, 32.4, 'N', 37, 566666, 'E', 126, 977963));
  auto line = [&](const GpsSample* samples, int count, SpeedUnit unit) {
    const std::string text1 = QString::fromStdU16String(DrawInfoText(0, samples, count, &avi, {}, unit).text1).toStdString();
    return text1.substr(text1.find("\r\n") + 2);
  };
  EXPECT_EQ(line(drive.data(), 2, SpeedUnit::Mph), "037 Mph N037.566666 E126.977963");  // 37.285 mph
  EXPECT_EQ(line(drive.data(), 2, SpeedUnit::Kmh), "060 Km/h N037.566666 E126.977963");
  EXPECT_EQ(line(nullptr, 0, SpeedUnit::Mph), "000mph N00.000000 E000.000000");
}

TEST(GpsClockOffsetSetting, LocalOrMinutesElseTheDefault) {
  struct Case {
    const char* text;
    bool local;
    int minutes;
  };
  const Case cases[] = {
      {"", false, 240},      {"local", true, 0},    {" Local ", true, 0},  {"0", false, 0},
      {"-90", false, -90},   {"540", false, 540},   {"1440", false, 1440}, {"1441", false, 240},
      {"-1441", false, 240}, {"4h", false, 240},    {"2.5", false, 240},   {"utc", false, 240},
  };
  for (const Case& c : cases) {
    const GpsClockOffset offset = ParseGpsClockOffset(c.text);
    EXPECT_EQ(offset.local, c.local) << c.text;
    EXPECT_EQ(offset.minutes, c.minutes) << c.text;
  }
}

// The clock of a second through each kind of offset, in a zone with
// daylight saving: "local" is the zone's time of the GPS UTC time.
TEST_F(InfoTextTest, TheClockFollowsTheOffsetSetting) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const std::vector<GpsSample> winter(3, Fix(100000, 150114, 5, 'N', 52, 0, 'E', 13, 0));
  const std::vector<GpsSample> summer(3, Fix(235930, 300614, 5, 'N', 52, 0, 'E', 13, 0));
  const RecordingEntry mp4 = Entry(KindMp4, 2014, 6, 30, 8, 0, 0);
  struct Case {
    const std::vector<GpsSample>* samples;
    const char* setting;
    int second;
    const char* clock;
  };
  const Case cases[] = {
      {&winter, "", 2, "2014/01/15 14:00:02"},        // the camera's 4 hours
      {&winter, "local", 2, "2014/01/15 11:00:02"},   // CET: UTC + 1
      {&summer, "local", 31, "2014/07/01 02:00:01"},  // CEST: UTC + 2, past midnight
      {&summer, "-30", 0, "2014/06/30 23:29:30"},
      {&summer, "0", 40, "2014/07/01 00:00:10"},
      {nullptr, "local", 5, "2014/06/30 08:00:05"},   // no GPS: the file name's time
  };
  for (const Case& c : cases) {
    const GpsSample* samples = c.samples ? c.samples->data() : nullptr;
    const int count = c.samples ? int(c.samples->size()) : 0;
    const GpsClockOffset offset = ParseGpsClockOffset(c.setting);
    const RecordingClock clock = RecordingClockAt(c.second, samples, count, &mp4, offset);
    EXPECT_TRUE(clock.valid);
    EXPECT_EQ(clock.fromGps, c.samples != nullptr);
    EXPECT_EQ(ClockText(clock.time).toStdString(), c.clock) << c.setting << " " << c.second;
    // The captions say the same.
    const InfoTexts t = DrawInfoText(c.second, samples, count, &mp4, offset);
    const std::string text2 = QString::fromStdU16String(t.text2).toStdString();
    EXPECT_EQ(text2.substr(0, 10) + " " + text2.substr(16), c.clock) << c.setting;
  }
  EXPECT_FALSE(RecordingClockAt(0, nullptr, 0, nullptr, {}).valid);
}

TEST(PlayTime, ElapsedOrLeftOverTheTotal) {
  struct Case {
    double position, duration;
    bool remaining;
    const char* text;
  };
  const Case cases[] = {
      {0, 60, false, "0:00 / 1:00"},           {42.7, 60, false, "0:42 / 1:00"},
      {42.7, 60, true, "-0:17 / 1:00"},        {60, 60, true, "-0:00 / 1:00"},
      {3725, 7322, false, "1:02:05 / 2:02:02"}, {-1, 60, false, "0:00 / 1:00"},
      {75, 60, false, "1:00 / 1:00"},          {599.9, 600, false, "9:59 / 10:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayTimeText(std::int64_t(c.position * 1e6), std::int64_t(c.duration * 1e6), c.remaining).toStdString(),
              c.text)
        << c.position;
}

}  // namespace
