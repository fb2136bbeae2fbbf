// Recording spans from the headers and the grouping into trips.
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "recordings/synthetic_files.h"
#include "recordings/trip_list.h"

namespace {

// Seconds from 1904 to 2014-01-01T12:30:07.
constexpr std::uint32_t kCreated = 2082844800u + 1388579407u;

QByteArray Mvhd0(std::uint32_t created, std::uint32_t timescale, std::uint32_t duration) {
  return Box("mvhd", Be32(0) + Be32(created) + Be32(created) + Be32(timescale) + Be32(duration) + QByteArray(80, 0));
}
QByteArray Mvhd1(std::uint64_t created, std::uint32_t timescale, std::uint64_t duration) {
  auto be64 = [](std::uint64_t v) { return Be32(std::uint32_t(v >> 32)) + Be32(std::uint32_t(v)); };
  return Box("mvhd", Be32(0x01000000) + be64(created) + be64(created) + Be32(timescale) + be64(duration) +
                         QByteArray(80, 0));
}

TEST(RecordingHeaderTimesTest, DurationAndCreationFromTheHeaders) {
  QTemporaryDir dir;
  const struct {
    const char* what;
    const char* name;
    QByteArray bytes;
    std::int64_t durationMs;
    bool created, unfinished;
  } cases[] = {
      {"mvhd version 0", "a.mp4", Ftyp() + Box("moov", Mvhd0(kCreated, 30000, 1800000)), 60000, true, false},
      {"mvhd version 1", "b.mp4", Ftyp() + Box("moov", Mvhd1(kCreated, 180000, 10810800)), 60060, true, false},
      {"free box first", "c.mp4", Ftyp() + Box("free", QByteArray(20, 0)) + Box("moov", Mvhd0(0, 1000, 5005)), 5005,
       false, false},
      {"timescale 0", "d.mp4", Ftyp() + Box("moov", Mvhd0(kCreated, 0, 5005)), -1, true, false},
      {"mvhd cut short", "e.mp4", Ftyp() + Box("moov", Box("mvhd", QByteArray(10, 0))), -1, false, false},
      {"moov size beyond the file", "f.mp4", Ftyp() + Be32(0x7fffffff) + "moov" + Mvhd0(kCreated, 1000, 1), -1,
       false, false},
      {"unfinished", "g.mp4", QByteArray("\0\0\0\2\x09\x10", 6) + QByteArray(100, 0), -1, false, true},
      {"AVI main header", "h.avi", AviHeader(90, 1920, 1080), 3003, false, false},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(c.name);
    ASSERT_TRUE(WriteRecording(path, c.bytes));
    const RecordingHeaderTimes t = ReadRecordingHeaderTimes(path, QString(c.name).endsWith(".avi") ? KindAvi : KindMp4);
    EXPECT_EQ(t.durationMs, c.durationMs) << c.what;
    EXPECT_EQ(t.created.isValid(), c.created) << c.what;
    if (c.created) {
      EXPECT_EQ(t.created.toString("yyyy-MM-ddTHH:mm:ss"), "2014-01-01T12:30:07") << c.what;
    }
    EXPECT_EQ(t.unfinished, c.unfinished) << c.what;
  }
}

// An MP4 name gives the minute; the header's creation time adds the seconds
// and the year only when it names the same minute.
TEST(RecordingHeaderTimesTest, AnMp4StartTakesTheSecondsOfItsHeader) {
  QTemporaryDir dir;
  const struct { const char* name; const char* start; } cases[] = {
      {"0101123000012.mp4", "2014-01-01T12:30:07"},
      {"0101123100012.mp4", "2014-01-01T12:31:00"},  // another minute: second 0
  };
  for (const auto& c : cases) {
    RecordingEntry e;
    e.path = dir.filePath(c.name);
    ASSERT_TRUE(WriteRecording(e.path, Ftyp() + Box("moov", Mvhd0(kCreated, 30000, 150150))));
    e.kind = KindMp4;
    e.year = 2014;
    e.month = 1;
    e.day = 1;
    e.hour = 12;
    e.minute = QString(c.name).mid(6, 2).toInt();
    const TripRecording r = TripRecordingOf(e);
    EXPECT_EQ(r.start.toString("yyyy-MM-ddTHH:mm:ss"), c.start) << c.name;
    EXPECT_EQ(r.durationMs, 5005) << c.name;
  }
}

TEST(GroupTripsTest, NextStartWithinTheGapOfTheEnd) {
  const QDateTime t0(QDate(2014, 1, 1), QTime(12, 0), QTimeZone::utc());
  auto at = [&](std::int64_t startMs, std::int64_t durationMs, bool unfinished = false) {
    TripRecording r;
    r.start = t0.addMSecs(startMs);
    r.durationMs = durationMs;
    r.unfinished = unfinished;
    return r;
  };
  const struct {
    const char* what;
    std::vector<TripRecording> recordings;
    std::vector<std::vector<int>> trips;
  } cases[] = {
      {"exactly the gap joins", {at(0, 60000), at(70000, 60000)}, {{0, 1}}},
      {"a millisecond more splits", {at(0, 60000), at(70001, 60000)}, {{0}, {1}}},
      {"an overlap joins", {at(0, 60000), at(30000, 60000)}, {{0, 1}}},
      {"given out of order", {at(70000, 60000), at(0, 60000)}, {{1, 0}}},
      {"a long one holds a later start", {at(0, 300000), at(60000, 1000), at(305000, 1000)}, {{0, 1, 2}}},
      {"an unfinished one splits", {at(0, 60000), at(60000, 0, true), at(120000, 60000)}, {{0}, {2}}},
  };
  for (const auto& c : cases) {
    const std::vector<Trip> trips = GroupTrips(c.recordings, 10);
    std::vector<std::vector<int>> got;
    for (const Trip& t : trips) got.push_back(t.recordings);
    EXPECT_EQ(got, c.trips) << c.what;
  }
}

}  // namespace
