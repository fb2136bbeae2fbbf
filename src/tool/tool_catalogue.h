#pragma once
// The catalogue of a folder as the tool's commands read it: the recordings
// the viewer would list, and the files it refused, told as JSON.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "recordings/data_dir.h"
#include "recordings/recording_list.h"

// A path as text ("path", bytes that are not UTF-8 shown as U+FFFD) and, when
// the text cannot give the bytes back, the exact bytes in base64
// ("pathBase64").
void AddPathFields(QJsonObject& object, const QString& path);

// The tool's catalogue sink: each refusal of an add is appended to refused
// as an object with its string number, the message a single refusal shows
// and the path; the messages of a track are not told.
CatalogueSink RefusalsInto(QJsonArray& refused);

// Adds the folder's recordings to the catalogue and fills the list with them
// (filter, order and grouping as in DataDirStruct::FillList). 0, or the exit
// code after a message (not a folder, the string bundle missing).
int LoadFolderCatalogue(const QString& folder, DataDirStruct& catalogue, MemoryRecordingList& list,
                        int filter = FilterAll, int order = 1, bool grouped = false);

#include <vector>

#include "recordings/trip_list.h"

// A folder's recordings with their spans and tracks, and its trips.
struct FolderTrips {
  std::vector<TripRecording> recordings;
  std::vector<Trip> trips;
  QJsonArray refused;
};
// 0, or the exit code after a message.
int LoadFolderTrips(const QString& folder, int gapSeconds, FolderTrips& out);

// A moment as the tool takes and gives it: "yyyy-MM-ddTHH:mm:ss[.zzz]" on the
// camera's clock. Invalid when the text is not one.
QDateTime ParseToolTime(const QString& text);
QString ToolTime(const QDateTime& t);

// The trip that holds the moment (from its start to its end); -1 for none.
int TripAt(const FolderTrips& trips, const QDateTime& t);

// "--gap S": whole seconds from 0 to 3600; false when the text is not one.
// Without --gap the commands take the viewer's setting (TripGapSetting).
bool ParseTripGap(const QString& text, int* seconds);

// "--trip FOLDER T" and "--gap S" of the commands that take a trip.
struct TripChoice {
  QString folder, when;
  int gap = TripGapSetting();
  bool given = false;  // --trip was given
};
// At args[i]: 1 when it is one of the two options (i is moved to its last
// value), 0 when it is not, -1 after a usage message (exit code 2).
int TakeTripOption(const QStringList& args, int& i, TripChoice& choice);
// The recordings of the chosen trip, in time order, and the moment; 0, or
// the exit code after a message.
int LoadChosenTrip(const TripChoice& choice, std::vector<TripRecording>& recordings, QDateTime& at);
