/*
 * Turns one RMC sentence into one GpsSample of a track and checks that its values can be real. A
 * sentence passes the checksum, then the field loop, then the range check, and is stored only
 * after all three. When it fails or has no fix, the sample before it is repeated if that one has a
 * valid position. Sentences must therefore be parsed in index order, with BackFillTrack called
 * after the last one.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "recordings/gps_track.h"

namespace {

constexpr int kMaxField = 10;
// Marks samples filled from another one, and those whose time or date is zero.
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

// from_chars ignores the locale but takes no leading plus, so that is stepped over. The result
// stays 0 when there is no number.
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

// Needs an index of at least 1; the callers make sure of it through previousValid. The time and
// date are repeated too, while the speed becomes 0.
void CopyPrevious(DrivingTrack& track, int index) {
  GpsSample s = track.samples[index - 1];
  s.speedKnots = 0;
  s.mark = kMarkCopy;
  track.samples[index] = s;
}

}  // namespace

// Splits a ddmm.mmmm or dddmm.mmmm field into degrees and micro-degrees. "4807.038" with two
// degree digits gives 4807 / 100 = 48 degrees and the minute digits 0703800, and 703800 / 6 =
// 117300 micro-degrees.
NmeaCoordinate ParseNmeaCoordinate(const char* field, std::size_t length, int degreeDigits) {
  NmeaCoordinate c;
  c.degrees = std::int32_t(LeadingInteger(field, length) / 100);
  // The minutes' digits, without the point, as a 7-digit number: minutes
  // times 100000.
  char digits[7];
  // Zeros fill the places that a short field leaves open, which keeps the scale at 100000.
  std::memset(digits, '0', sizeof digits);
  std::size_t used = 0;
  for (std::size_t i = std::size_t(degreeDigits); i < length && used < sizeof digits; ++i)
    if (field[i] != '.') digits[used++] = field[i];
  std::int32_t m = 0;
  for (char d : digits) {
    if (!std::isdigit(static_cast<unsigned char>(d))) break;
    m = m * 10 + (d - '0');
  }
  // Minutes times 1000000 / 60 is the same as minutes times 100000, divided by 6.
  c.micro = m / 6;
  return c;
}

// Gives 0 when the checksum or the range check refuses the sentence, otherwise 1, also for a void
// fix that repeats the last position. The index must lie within track.samples.
int ParseRmcSentence(const char* text, std::size_t length, DrivingTrack& track, int index, int& firstValid) {
  GpsSample& sample = track.samples[index];
  const bool previousValid = index > 0 && track.samples[index - 1].ValidPosition();

  if (length > 1) {
    int sum = 0;
    std::size_t i = 1;
    // The checksum is the XOR of the characters between '$' and '*'.
    for (; i < length && text[i] != '*'; ++i) sum ^= static_cast<unsigned char>(text[i]);
    int expected = 0;
    // At most two hex digits are read. Without a '*' the expected value stays 0.
    for (std::size_t k = i + 1; k < length && k < i + 3 && HexDigit(text[k]) >= 0; ++k)
      expected = expected * 16 + HexDigit(text[k]);
    if (sum != expected) {
      if (previousValid) CopyPrevious(track, index);
      return 0;
    }
  }

  // Parsed aside and kept only when its numbers are in range.
  GpsSample s = sample;
  bool fix = false;
  std::size_t start = 0;
  for (int field = 1; field <= kMaxField && start <= length; ++field) {
    std::size_t end = start;
    while (end < length && text[end] != ',') ++end;
    const char* f = text + start;
    const std::size_t n = end - start;
    const char first = n > 0 ? f[0] : 0;
    switch (field) {
      case 1: s.isRmc = n >= 6 && std::memcmp(f, "$GPRMC", 6) == 0; break;
      case 2: s.time = std::int32_t(LeadingInteger(f, n)); break;
      case 3:
        if (first == 'A') {
          s.status = 'A';
          fix = true;
        } else if (previousValid) {
          // A void fix holds the last position; the copy is marked already.
          CopyPrevious(track, index);
          return 1;
        } else {
          // With no earlier position to hold, the remaining fields are still read, but the sample
          // does not count as a fix.
          s.status = first;
        }
        break;
      case 4: {
        const NmeaCoordinate c = ParseNmeaCoordinate(f, n, 2);
        s.latDegrees = c.degrees;
        s.latMicro = c.micro;
        break;
      }
      case 5:
        s.latHemisphere = char(std::toupper(static_cast<unsigned char>(first)));
        // The hemisphere follows its coordinate in the sentence, so the sign is set here. Zero
        // degrees cannot carry it, which is why the letter is kept as well.
        if (s.latHemisphere == 'S') s.latDegrees = -s.latDegrees;
        break;
      case 6: {
        const NmeaCoordinate c = ParseNmeaCoordinate(f, n, 3);
        s.lngDegrees = c.degrees;
        s.lngMicro = c.micro;
        break;
      }
      case 7:
        s.lngHemisphere = char(std::toupper(static_cast<unsigned char>(first)));
        if (s.lngHemisphere == 'W') s.lngDegrees = -s.lngDegrees;
        break;
      case 8: s.speedKnots = LeadingDecimal(f, n); break;
      case 10: s.date = std::int32_t(LeadingInteger(f, n)); break;
      default: break;
    }
    if (end >= length) break;
    start = end + 1;
  }
  // Numbers that cannot describe a fix (a damaged sentence whose checksum
  // still matches) are refused as a wrong checksum is.
  if (!SampleInRange(s)) {
    if (previousValid) CopyPrevious(track, index);
    return 0;
  }
  if (s.time == 0 || s.date == 0) s.mark = kMarkCopy;
  sample = s;
  // Set once for the track; later fixes leave it alone.
  if (fix && firstValid == -1) firstValid = index;
  return 1;
}

// The time is hhmmss as one number: 235959 splits into 23, 59 and 59.
bool GpsTimeInRange(std::int32_t time) {
  return time >= 0 && time / 10000 <= 23 && time / 100 % 100 <= 59 && time % 100 <= 59;
}

// The date is ddmmyy as one number: 230394 is 23 March 1994, and 150124 is 15 January 2024. Years
// 80 to 99 fall in the 1900s. A day the month lacks gives an invalid QDate.
QDate GpsDate(std::int32_t date) {
  if (date <= 0 || date > 311299) return {};
  const int yy = date % 100;
  return QDate(yy < 80 ? 2000 + yy : 1900 + yy, date / 100 % 100, date / 10000);
}

// A missing hemisphere or a date of 0 is let through when there is no fix, so empty void sentences
// can still be stored.
bool SampleInRange(const GpsSample& s) {
  const auto coordinate = [](std::int32_t degrees, std::int32_t micro, char hemisphere, char positive,
                             char negative, std::int64_t limit) {
    if (hemisphere != 0 && hemisphere != positive && hemisphere != negative) return false;
    // Sign and hemisphere must agree; zero degrees go with either letter.
    if (degrees < 0 && hemisphere != negative) return false;
    if (degrees > 0 && hemisphere == negative) return false;
    if (micro < 0 || micro > 999999) return false;
    const std::int64_t whole = degrees < 0 ? -std::int64_t(degrees) : degrees;
    // The limit itself is allowed only without a fraction: 90 degrees pass, 90.000001 do not.
    return whole < limit || (whole == limit && micro == 0);
  };
  // A fix says where it is: both hemispheres are given.
  if (s.status == 'A' && (s.latHemisphere == 0 || s.lngHemisphere == 0)) return false;
  return coordinate(s.latDegrees, s.latMicro, s.latHemisphere, 'N', 'S', 90) &&
         coordinate(s.lngDegrees, s.lngMicro, s.lngHemisphere, 'E', 'W', 180) &&
         std::isfinite(s.speedKnots) && s.speedKnots >= 0 && GpsTimeInRange(s.time) &&
         (s.date == 0 || GpsDate(s.date).isValid());
}

// Overwrites the samples before the first fix with a standing copy of it: a first fix at 3 fills
// 0, 1 and 2. Nothing changes when the fix is at 0 or there was none (-1).
void BackFillTrack(DrivingTrack& track, int firstValid) {
  if (firstValid <= 0 || firstValid >= int(track.samples.size())) return;
  GpsSample fill = track.samples[firstValid];
  fill.speedKnots = 0;
  fill.mark = kMarkCopy;
  std::fill(track.samples.begin(), track.samples.begin() + firstValid, fill);
}
