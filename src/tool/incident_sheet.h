#pragma once
// The one-page incident sheet of an evidence bundle (PDF): the picture at
// the moment, the route of the recordings with the place marked (on the
// map's tiles, with their attribution, when they can be had), the date,
// time, position and speed at the moment, and the files with their SHA-256
// hashes.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

struct IncidentSheet {
  QString moment;          // on the camera's clock
  QString utc;             // of the GPS fix, or empty
  QString recording;       // the file that holds the moment, and its second
  int second = 0;
  bool hasPlace = false;
  double lat = 0, lng = 0, speedKmh = 0;
  QImage picture;          // null when it could not be decoded (said on the sheet)
  QString pictureError;
  std::vector<std::pair<double, double>> route;  // lat, lng of the fixes
  QString tileTemplate;    // the map's tiles under the route; empty for none
  QStringList files;       // "HASH  NAME" lines
  QStringList notes;       // e.g. repaired recordings
};

// The picture shown at `seconds` into a recording (the first decoded at or
// after it); null with error set when there is none.
QImage PictureAt(const QString& path, double seconds, QString* error);

QByteArray IncidentSheetPdf(const IncidentSheet& sheet);
