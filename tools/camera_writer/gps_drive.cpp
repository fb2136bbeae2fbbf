/*
 * Computes a repeatable synthetic drive and writes it as $GPRMC text. Speed and heading depend
 * only on the drive second; DriveAt sums them into a position, and RmcSentence formats that point,
 * or empty fields when there is no fix, and appends the checksum. Since driveOffset is added to
 * the second, a recording whose offset equals the length of an earlier one starts where that one
 * ended.
 */
#include "gps_drive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMetresPerDegree = 111320.0;
constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;
constexpr double kPi = 3.14159265358979323846;

// Speed in metres per second and heading in degrees at drive second t: a
// town drive that speeds up, slows down and turns.
double SpeedAt(int t) {
  double kmh = 38.0 + 22.0 * std::sin(2 * kPi * t / 70.0) + 6.0 * std::sin(2 * kPi * t / 13.0);
  return std::max(0.0, kmh) / 3.6;
}
double HeadingAt(int t) {
  double h = 40.0 + 75.0 * std::sin(2 * kPi * t / 180.0) + 2.0 * t;
  return std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
}

// The sign is dropped here, so the caller adds the hemisphere letter. 48.1173 with two degree
// digits gives "4807.0380".
QByteArray FormatAngle(double degrees, int degreeDigits) {
  double a = std::fabs(degrees);
  int whole = static_cast<int>(a);
  double minutes = (a - whole) * 60.0;
  if (minutes >= 59.99995) {  // keep "60.0000" from appearing after rounding
    ++whole;
    minutes = 0;
  }
  return QByteArray::number(whole).rightJustified(degreeDigits, '0') +
         QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}

}  // namespace

DrivePoint DriveAt(const DriveOptions& drive, int second) {
  DrivePoint p;
  p.lat = drive.originLat;
  p.lon = drive.originLon;
  const int end = drive.driveOffset + second;
  // Each step lasts one second, so v is also the metres moved. The sum restarts at 0 on every
  // call.
  for (int t = 0; t < end; ++t) {
    const double v = SpeedAt(t), h = HeadingAt(t) * kPi / 180.0;
    p.lat += v * std::cos(h) / kMetresPerDegree;
    p.lon += v * std::sin(h) / (kMetresPerDegree * std::cos(p.lat * kPi / 180.0));
  }
  p.speedKnots = SpeedAt(end) * kKnotsPerMetrePerSecond;
  p.courseDegrees = HeadingAt(end);
  return p;
}

int NmeaChecksum(const QByteArray& body) {
  int sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return sum;
}

QByteArray RmcSentence(const DriveOptions& drive, int second, bool voidFix, bool badChecksum) {
  const QDateTime when = drive.start.addSecs(second);
  const QByteArray time = when.toString("HHmmss").toLatin1() + ".00";
  const QByteArray date = when.toString("ddMMyy").toLatin1();
  QByteArray body = "GPRMC," + time;
  if (voidFix) {
    body += ",V,,,,,,," + date + ",,,N";
  } else {
    const DrivePoint p = DriveAt(drive, second);
    body += ",A," + FormatAngle(p.lat, 2) + (p.lat < 0 ? ",S," : ",N,") + FormatAngle(p.lon, 3) +
            (p.lon < 0 ? ",W," : ",E,") + QByteArray::number(p.speedKnots, 'f', 1) + "," +
            QByteArray::number(p.courseDegrees, 'f', 1) + "," + date + ",,,A";
  }
  int sum = NmeaChecksum(body);
  // Flipped after summing: XOR with a non-zero value is sure to change the checksum, while the
  // fields stay readable.
  if (badChecksum) sum ^= 0x5a;
  return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}
