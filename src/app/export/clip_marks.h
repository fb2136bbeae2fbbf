#pragma once
// The clip's in and out marks, each a recording and a time within it, and
// what an export of them asks of roavix-tool: the recordings from the in
// mark's to the out mark's, in time order, as one timeline (each starts
// where the one before ends), and the marks' seconds on it. Widget-free.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct ClipMark {
  QString key;  // the catalogue's key of the recording; empty: not set
  std::int64_t positionUs = -1;
  bool IsSet() const { return !key.isEmpty() && positionUs >= 0; }
};

struct ClipMarks {
  ClipMark in, out;
  void Clear() { in = out = {}; }
};

// One recording of the trip that holds the marks, in time order.
struct ClipPart {
  QString key, path;
  std::int64_t durationMs = 0;
};

struct ClipSpan {
  QStringList files;  // empty when the marks make no clip
  double fromSeconds = 0, toSeconds = 0;
};

// The span of the marks within the trip (or the one recording) that holds
// both; no files when a mark is not set, the two lie in no one trip, or the
// out mark is not after the in mark.
ClipSpan ClipSpanOf(const ClipMarks& marks, const std::vector<ClipPart>& trip);

// The folder to find a trip's recordings in (absolute paths): the one that
// holds them all (a camera starts a new folder every so many recordings)
// when none lies more than depth folders below it and it is not the root;
// else the first one's own.
QString TripFolderOf(const QStringList& paths, int depth);

// A mark's time as the bar shows times: "m:ss.d".
QString MarkTimeText(std::int64_t positionUs);
