#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "recordings/gps_track.h"

namespace {

constexpr int kMaxField = 10;
constexpr std::uint8_t kMarkCopy = 2;

// The leading decimal integer of a field (optional sign), 0 when none.
std::int64_t LeadingInteger(const char* p, std::size_t n) {
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  std::int64_t v = 0;
  for (; i < n && std::isdigit(static_cast<unsigned char>(p[i])); ++i) {
    v = v * 10 + (p[i] - '0');
    if (v > 0x7fffffff) v = 0x7fffffff;  // a lying field saturates
  }
  return negative ? -v : v;
}

double LeadingDecimal(const char* p, std::size_t n) {
  double v = 0;
  if (n > 0 && p[0] == '+') ++p, --n;
  std::from_chars(p, p + n, v);
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void CopyPrevious(DrivingTrack& track, int index) {
  GpsSample s = track.samples[index - 1];
  s.speedKnots = 0;
  s.mark = kMarkCopy;
  track.samples[index] = s;
}

}  // namespace

NmeaCoordinate ParseNmeaCoordinate(const char* field, std::size_t length, int degreeDigits) {
  NmeaCoordinate c;
  c.degrees = std::int32_t(LeadingInteger(field, length) / 100);
  // The minutes' digits, without the point, as a 7-digit number: minutes
  // times 100000.
  char digits[7];
  std::memset(digits, '0', sizeof digits);
  std::size_t used = 0;
  for (std::size_t i = std::size_t(degreeDigits); i < length && used < sizeof digits; ++i)
    if (field[i] != '.') digits[used++] = field[i];
  std::int32_t m = 0;
  for (char d : digits) {
    if (!std::isdigit(static_cast<unsigned char>(d))) break;
    m = m * 10 + (d - '0');
  }
  c.micro = m / 6;
  return c;
}

int ParseRmcSentence(const char* text, std::size_t length, DrivingTrack& track, int index, int& firstValid) {
  GpsSample& sample = track.samples[index];
  const bool previousValid = index > 0 && track.samples[index - 1].ValidPosition();

  if (length > 1) {
    int sum = 0;
    std::size_t i = 1;
    for (; i < length && text[i] != '*'; ++i) sum ^= static_cast<unsigned char>(text[i]);
    int expected = 0;
    for (std::size_t k = i + 1; k < length && k < i + 3 && HexDigit(text[k]) >= 0; ++k)
      expected = expected * 16 + HexDigit(text[k]);
    if (sum != expected) {
      if (previousValid) CopyPrevious(track, index);
      return 0;
    }
  }

  std::size_t start = 0;
  for (int field = 1; field <= kMaxField && start <= length; ++field) {
    std::size_t end = start;
    while (end < length && text[end] != ',') ++end;
    const char* f = text + start;
    const std::size_t n = end - start;
    const char first = n > 0 ? f[0] : 0;
    bool stop = false;
    switch (field) {
      case 1: sample.isRmc = n >= 6 && std::memcmp(f, "$GPRMC", 6) == 0; break;
      case 2: sample.time = std::int32_t(LeadingInteger(f, n)); break;
      case 3:
        if (first == 'A') {
          sample.status = 'A';
          if (firstValid == -1) firstValid = index;
        } else if (previousValid) {
          CopyPrevious(track, index);
          stop = true;
        } else {
          sample.status = first;
        }
        break;
      case 4: {
        const NmeaCoordinate c = ParseNmeaCoordinate(f, n, 2);
        sample.latDegrees = c.degrees;
        sample.latMicro = c.micro;
        break;
      }
      case 5:
        sample.latHemisphere = char(std::toupper(static_cast<unsigned char>(first)));
        if (sample.latHemisphere == 'S') sample.latDegrees = -sample.latDegrees;
        break;
      case 6: {
        const NmeaCoordinate c = ParseNmeaCoordinate(f, n, 3);
        sample.lngDegrees = c.degrees;
        sample.lngMicro = c.micro;
        break;
      }
      case 7:
        sample.lngHemisphere = char(std::toupper(static_cast<unsigned char>(first)));
        if (sample.lngHemisphere == 'W') sample.lngDegrees = -sample.lngDegrees;
        break;
      case 8: sample.speedKnots = LeadingDecimal(f, n); break;
      case 10: sample.date = std::int32_t(LeadingInteger(f, n)); break;
      default: break;
    }
    if (stop || end >= length) break;
    start = end + 1;
  }
  if (sample.time == 0 || sample.date == 0) sample.mark = kMarkCopy;
  return 1;
}

void BackFillTrack(DrivingTrack& track, int firstValid) {
  if (firstValid <= 0 || firstValid >= int(track.samples.size())) return;
  GpsSample fill = track.samples[firstValid];
  fill.speedKnots = 0;
  fill.mark = kMarkCopy;
  std::fill(track.samples.begin(), track.samples.begin() + firstValid, fill);
}
