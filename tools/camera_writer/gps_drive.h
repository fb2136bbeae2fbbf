#pragma once
// A synthetic drive: position, speed and heading for every second, written as
// NMEA $GPRMC sentences the way the camera's GPS receiver gives them.
#include <QByteArray>
#include <QDateTime>

struct DriveOptions {
  double originLat = 48.1173;   // signed degrees, south negative
  double originLon = 11.51666;  // signed degrees, west negative
  QDateTime start;              // UTC time of second 0 of the recording
  int driveOffset = 0;          // seconds the drive had run before this recording
};

struct DrivePoint {
  double lat = 0, lon = 0;  // signed degrees
  double speedKnots = 0;
  double courseDegrees = 0;
};

// The point `second` seconds into the recording.
DrivePoint DriveAt(const DriveOptions& drive, int second);

// Checksum of a sentence: XOR of the characters between '$' and '*'.
int NmeaChecksum(const QByteArray& body);

// A complete sentence for second k; void = no fix ('V'), badChecksum = a
// checksum that does not match.
QByteArray RmcSentence(const DriveOptions& drive, int second, bool voidFix, bool badChecksum);
