#pragma once
// The GPS track of recordings as the tool writes it: reading a recording's
// track with a readable refusal, and the JSON, GPX 1.1, KML 2.2 and CSV
// forms. GPX and KML take several recordings (a trip): one segment each.
#include <QByteArray>
#include <QString>
#include <vector>

#include "recordings/recording_types.h"

struct NamedTrack {
  QString path;
  DrivingTrack track;
};

// Reads the track of an MP4 or AVI recording (after back-fill). Empty on
// success, else why it cannot be read ("an unfinished recording ...").
QString ReadToolTrack(const QString& path, DrivingTrack& track);

QByteArray TrackJson(const NamedTrack& track);
QByteArray TrackGpx(const std::vector<NamedTrack>& tracks);
QByteArray TrackKml(const std::vector<NamedTrack>& tracks);
// withFile: a first column naming each row's recording (for several).
QByteArray TrackCsv(const std::vector<NamedTrack>& tracks, bool withFile);

// Signed decimal degrees and km/h of a sample, rounded to what it holds.
double SampleLatitude(const GpsSample& s);
double SampleLongitude(const GpsSample& s);
double SampleSpeedKmh(const GpsSample& s);
// "yyyy-mm-ddThh:mm:ssZ" of a sample, empty without a date and time.
QString SampleUtc(const GpsSample& s);
