#pragma once
// A drawn scene for the demo recordings: a straight country road seen from a
// car, in haze that thickens with the distance, so that clearing the haze
// from a picture shows something. The car drives on at about 86 km/h; the
// scene repeats every kRoadLoopFrames pictures, so that a short loop of
// frames makes a drive of any length.
#include <QImage>
#include <QString>

inline constexpr int kRoadLoopFrames = 15;

// Picture `frame` (0 ..) of the drive, 1920 x 1080, RGB888.
QImage RoadFrame(int frame);

// The kRoadLoopFrames pictures of the loop as raw YUV 4:2:0 (planar, BT.601
// studio range, as FFmpeg converts), one after another.
bool WriteRoadFrames(const QString& path, QString* error);
