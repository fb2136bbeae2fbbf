#include "recordings/trip_list.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "platform/app_settings.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"

namespace {

// Seconds from the MP4 epoch (1904) to 1970.
constexpr std::int64_t kMp4EpochOffset = 2082844800;
constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kKmhPerKnot = 1.852;
// How far into a file the headers' boxes and chunks are looked for.
constexpr int kHeaderWalkLimit = 64;

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// The 'mvhd' box of the first 'moov': creation time and duration.
void ReadMp4Times(const RecordingFile& f, RecordingHeaderTimes& out) {
  unsigned char h[16];
  if (!f.ReadExact(0, h, 8)) return;
  if (!Is(h + 4, "ftyp")) {
    static const unsigned char kUnfinished[4] = {0, 0, 0, 2};
    out.unfinished = std::memcmp(h, kUnfinished, 4) == 0;
    return;
  }
  const std::uint64_t end = std::uint64_t(f.Size());
  std::uint64_t pos = 0, limit = end;
  for (int step = 0; step < kHeaderWalkLimit && pos + 8 <= limit; ++step) {
    if (!f.ReadExact(pos, h, 8)) return;
    std::uint64_t size = BigEndian32(h), header = 8;
    if (size == 1) {
      if (!f.ReadExact(pos + 8, h + 8, 8)) return;
      size = BigEndian64(h + 8);
      header = 16;
    } else if (size == 0) {
      size = limit - pos;
    }
    if (size < header || size > limit - pos) return;
    if (Is(h + 4, "moov")) {
      limit = pos + size;
      pos += header;
      continue;
    }
    if (Is(h + 4, "mvhd")) {
      unsigned char v[32];
      if (size < header + 4 || !f.ReadExact(pos + header, v, 1)) return;
      const bool wide = v[0] == 1;
      const std::uint64_t need = wide ? 32 : 20;
      if (size < header + need || !f.ReadExact(pos + header, v, need)) return;
      const std::uint64_t created = wide ? BigEndian64(v + 4) : BigEndian32(v + 4);
      const std::uint32_t timescale = BigEndian32(v + (wide ? 20 : 12));
      const std::uint64_t duration = wide ? BigEndian64(v + 24) : BigEndian32(v + 16);
      if (timescale > 0 && duration / timescale < 24ull * 3600)
        out.durationMs = std::int64_t(duration * 1000 / timescale);
      if (created > std::uint64_t(kMp4EpochOffset))
        out.created = QDateTime::fromSecsSinceEpoch(std::int64_t(created) - kMp4EpochOffset, QTimeZone::utc());
      return;
    }
    pos += size;
  }
}

// The AVI main header: microseconds per frame and the total frame count.
void ReadAviTimes(const RecordingFile& f, RecordingHeaderTimes& out) {
  unsigned char c[12];
  if (!f.ReadExact(0, c, 12) || !Is(c, "RIFF") || !Is(c + 8, "AVI ")) return;
  std::uint64_t pos = 12;
  for (int step = 0; step < kHeaderWalkLimit; ++step) {
    if (!f.ReadExact(pos, c, 12)) return;
    const std::uint32_t size = LittleEndian32(c + 4);
    if (Is(c, "LIST") && Is(c + 8, "hdrl")) {
      pos += 12;
    } else if (Is(c, "avih")) {
      unsigned char v[20];
      if (size < 20 || !f.ReadExact(pos + 8, v, 20)) return;
      const std::uint64_t frameUs = LittleEndian32(v), frames = LittleEndian32(v + 16);
      if (frameUs > 0 && frames > 0 && frameUs * frames < 24ull * 3600 * 1000000)
        out.durationMs = std::int64_t(frameUs * frames / 1000);
      return;
    } else {
      return;  // the main header comes first in the header list
    }
  }
}

}  // namespace

RecordingHeaderTimes ReadRecordingHeaderTimes(const QString& path, int kind) {
  RecordingHeaderTimes out;
  RecordingFile f;
  if (!f.Open(path)) return out;
  if (kind == KindMp4) ReadMp4Times(f, out);
  else if (kind == KindAvi) ReadAviTimes(f, out);
  return out;
}

TripRecording TripRecordingOf(const RecordingEntry& e) {
  TripRecording r;
  r.path = e.path;
  r.track = e.track;
  const RecordingHeaderTimes times = ReadRecordingHeaderTimes(e.path, e.kind);
  r.unfinished = times.unfinished;
  int year = e.year, second = e.second;
  if (e.kind == KindMp4) {
    const QDateTime c = times.created;
    const QDate fixDate = [&] {
      for (const GpsSample& s : e.track.samples)
        if (RealFix(s)) return GpsDate(s.date);
      return QDate();
    }();
    if (c.isValid() && c.date().month() == e.month && c.date().day() == e.day && c.time().hour() == e.hour &&
        c.time().minute() == e.minute) {
      year = c.date().year();
      second = c.time().second();
    } else if (fixDate.isValid()) {
      year = fixDate.year();
    }
  }
  r.start = QDateTime(QDate(year, e.month, e.day), QTime(e.hour, e.minute, second), QTimeZone::utc());
  if (times.durationMs >= 0) r.durationMs = times.durationMs;
  else r.durationMs = std::int64_t(e.track.sampleCount) * 1000;
  return r;
}

bool RealFix(const GpsSample& s) { return s.ValidPosition() && SampleInRange(s) && s.mark == 0; }

double FixLatitude(const GpsSample& s) {
  const double v = std::abs(double(s.latDegrees)) + s.latMicro / 1e6;
  return s.latHemisphere == 'S' || s.latDegrees < 0 ? -v : v;
}
double FixLongitude(const GpsSample& s) {
  const double v = std::abs(double(s.lngDegrees)) + s.lngMicro / 1e6;
  return s.lngHemisphere == 'W' || s.lngDegrees < 0 ? -v : v;
}

double DistanceMetres(double lat1, double lng1, double lat2, double lng2) {
  constexpr double kRad = M_PI / 180;
  const double dLat = (lat2 - lat1) * kRad, dLng = (lng2 - lng1) * kRad;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
  return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

int TripGapSetting() {
  const QString text = ReadSettingString(QStringLiteral("Settings"), QStringLiteral("tripGapSeconds"), QString());
  if (text.isEmpty()) return kTripGapSeconds;
  bool ok = false;
  const int seconds = text.trimmed().toInt(&ok);
  if (ok && seconds >= 0 && seconds <= kMaxTripGapSeconds) return seconds;
  std::fprintf(stderr, "roavix: Settings/tripGapSeconds \"%s\" is not whole seconds from 0 to %d; using %d\n",
               qPrintable(text), kMaxTripGapSeconds, kTripGapSeconds);
  return kTripGapSeconds;
}

std::vector<Trip> GroupTrips(const std::vector<TripRecording>& recordings, int gapSeconds) {
  std::vector<int> order(recordings.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return recordings[a].start < recordings[b].start; });
  std::vector<Trip> trips;
  bool open = false;
  for (int i : order) {
    const TripRecording& r = recordings[i];
    if (r.unfinished) {
      open = false;
      continue;
    }
    // A next recording that starts before the previous one ends (a name's
    // minute, a clock step) still continues the trip.
    if (!open || r.start > trips.back().end.addSecs(gapSeconds)) {
      trips.push_back(Trip{{}, r.start, r.End(), 0, 0});
      open = true;
    }
    Trip& t = trips.back();
    t.recordings.push_back(i);
    t.end = std::max(t.end, r.End());
  }
  for (Trip& t : trips) {
    const GpsSample* last = nullptr;
    for (int i : t.recordings) {
      for (const GpsSample& s : recordings[i].track.samples) {
        if (!RealFix(s)) continue;
        if (last) t.distanceMetres += DistanceMetres(FixLatitude(*last), FixLongitude(*last), FixLatitude(s), FixLongitude(s));
        t.maxSpeedKmh = std::max(t.maxSpeedKmh, s.speedKnots * kKmhPerKnot);
        last = &s;
      }
    }
  }
  return trips;
}
