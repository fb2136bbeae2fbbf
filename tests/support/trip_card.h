#pragma once
// A card of one drive from the camera writer: three recordings of 5 s that
// follow each other within 1 s (the names share a minute: the seconds come
// from the MP4 header), one 23 s later, an unfinished recording and one more
// after it. The test's target defines ROAVIX_CAMERA_WRITER and
// ROAVIX_ENCODE_CACHE.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/test_process.h"

inline constexpr const char* kTripCardNames[] = {"0101123000011.mp4", "0101123000012.mp4", "0101123000013.mp4",
                                                 "0101123000014.mp4", "0101123100015.mp4", "0101123100016.mp4"};

// Empty when the card was written into folder; else what went wrong.
inline QString WriteTripCard(const QString& folder) {
  struct Recording {
    const char* start;
    int offset;
    bool unfinished;
  };
  const Recording recordings[] = {{"2014-01-01T12:30:00", 0, false},  {"2014-01-01T12:30:06", 6, false},
                                  {"2014-01-01T12:30:12", 12, false}, {"2014-01-01T12:30:40", 40, false},
                                  {"2014-01-01T12:31:00", 60, true},  {"2014-01-01T12:31:05", 65, false}};
  const QDir card(folder);
  for (int i = 0; i < 6; ++i) {
    const Recording& r = recordings[i];
    const QString path = card.filePath(kTripCardNames[i]);
    QStringList args{"--cache", ROAVIX_ENCODE_CACHE, "--start", r.start, "--drive-offset", QString::number(r.offset)};
    args << (r.unfinished ? QStringList{card.filePath("twin.mp4"), "--unfinished", path} : QStringList{path});
    const ProcessRun writer = RunProgram(ROAVIX_CAMERA_WRITER, args, 300000);
    if (writer.exitCode != 0) return QString::fromLocal8Bit(writer.err);
  }
  return QFile::remove(card.filePath("twin.mp4")) ? QString() : QString("the writer left no twin.mp4");
}

// The card, made once for a suite: class TripCard : public TripCardSuite {}.
class TripCardSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    card = new QTemporaryDir;
    const QString error = WriteTripCard(card->path());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
  static void TearDownTestSuite() { delete card; }
  static QString Card(const QString& name = {}) { return name.isEmpty() ? card->path() : card->filePath(name); }
  static inline QTemporaryDir* card = nullptr;
};
