#pragma once
// The trips of the list's recordings: for the trip headings of the list
// panel and for what acts on a whole trip (export, evidence bundle).
// Widget-free; UI thread only.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "recordings/trip_list.h"

class DataDirStruct;
class RecordingList;

// A heading row and the recording row it stands before.
struct ListHeading {
  int beforeRow = 0;
  QString text, tip;
};

struct ListTrip {
  std::vector<int> rows;                  // the list's rows, in time order
  std::vector<TripRecording> recordings;  // the same recordings, with tracks
  Trip trip;                              // span, distance, top speed
  bool unfinished = false;  // one unfinished recording, in no trip until repaired
};

class ListTrips {
 public:
  // Every row of the list in a trip (or alone when unfinished), the trips in
  // time order. Spans and tracks are read from the files once and kept
  // while a file's size and time stay the same.
  std::vector<ListTrip> Group(const RecordingList& rows, const DataDirStruct& catalogue, int gapSeconds);
  // The trip that holds a row, from the rows' current grouping; empty rows
  // when the row is in none.
  ListTrip TripOfRow(const RecordingList& rows, const DataDirStruct& catalogue, int gapSeconds, int row);

 private:
  struct Known {
    qint64 size = -1;
    QDateTime modified;
    TripRecording recording;
  };
  const TripRecording& Read(const DataDirStruct& catalogue, const QString& key);
  std::map<QString, Known> known;
};

// One heading before each run of consecutive rows of one trip, in the list's
// order, in the language; distances and speeds in miles when miles is set.
std::vector<ListHeading> TripHeadings(const std::vector<ListTrip>& trips, std::uint16_t language, bool miles);
QString TripHeadingText(const ListTrip& trip, std::uint16_t language, bool miles);
