/*
 * Converts colours between RGB and hue, lightness and saturation on a 0 to 240 scale, and uses
 * this to alter skin bitmaps. There are two conversion pairs: an integer one that mostly rounds,
 * used for shading and the default base colour, and a floating-point one that truncates, used for
 * recolouring. Both bitmap operations run through one pixel walker that skips key-colour pixels.
 * The region builder applies the same key test, cutting those pixels out of a window's shape.
 */
#include "skin/controls/colour_ops.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/app_settings.h"

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// Equals 160, the hue reported for greys. Converting back ignores it at zero saturation, but a
// caller that takes the hue of a grey base colour does recolour with 160.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// Over the hue circle the channel climbs from n1 to n2 up to 40, stays at n2 up to 120, falls back
// by 160 and then rests at n1. Adding 20 before dividing by 40 rounds the ramps: n1 = 40, n2 = 200
// and hue 10 give 40 + 1620 / 40 = 80. One wrap is made each way, so hue must lie within -240 to
// 480.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3)
    return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
  return n1;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The recolouring conversion's f(x) of one channel, x in degrees.
double RecolourChannel(double m1, double m2, double x) {
  // fmod keeps the sign of x, so a negative angle needs a full turn added: -120 becomes 240.
  x = std::fmod(x, 360.0);
  if (x < 0) x += 360.0;
  if (x < 60) return m1 + (m2 - m1) * x / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
  return m1;
}

// Walks the 32-bit pixels of a bitmap, reusing the result of the previous
// pixel when it repeats; key-colour pixels are left alone.
template <typename Convert>
void MapPixels(QImage* bitmap, Convert convert) {
  if (!bitmap || bitmap->isNull()) return;
  // The rows are read as plain QRgb values below, so other layouts are converted first, keeping
  // alpha where there is any.
  if (bitmap->format() != QImage::Format_RGB32 && bitmap->format() != QImage::Format_ARGB32)
    *bitmap = bitmap->convertToFormat(bitmap->hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
  bool havePrevious = false;
  QRgb previousIn = 0, previousOut = 0;
  for (int y = 0; y < bitmap->height(); ++y) {
    // The non-const scanLine detaches shared pixel data, so other QImage copies of this bitmap
    // keep their colours.
    auto* row = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
    for (int x = 0; x < bitmap->width(); ++x) {
      const QRgb in = row[x];
      if (IsKeyPixel(in)) continue;
      // The flag makes the first pixel convert even if it equals the initial zero. Reusing results
      // requires convert to depend on the pixel value alone.
      if (!havePrevious || in != previousIn) {
        previousIn = in;
        previousOut = convert(in);
        havePrevious = true;
      }
      row[x] = previousOut;
    }
  }
}

}  // namespace

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

Hls ColorRGBToHLS(ColorRef colour) {
  const int r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  Hls out;
  out.lightness = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  // Greys return early because the spread, a divisor below, would be zero.
  if (cMax == cMin) {
    out.saturation = 0;
    out.hue = kUndefinedHue;
    return out;
  }
  const int spread = cMax - cMin;
  if (out.lightness <= kHlsMax / 2)
    out.saturation = (spread * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
  else
    out.saturation = (spread * kHlsMax + (2 * kRgbMax - cMax - cMin) / 2) / (2 * kRgbMax - cMax - cMin);
  const int rDelta = ((cMax - r) * (kHlsMax / 6) + spread / 2) / spread;
  const int gDelta = ((cMax - g) * (kHlsMax / 6) + spread / 2) / spread;
  const int bDelta = ((cMax - b) * (kHlsMax / 6) + spread / 2) / spread;
  int hue;
  // The largest channel picks the third of the circle, with red winning ties. Magenta (255, 0,
  // 255) gives 0 - 40 = -40, which wraps to 200.
  if (r == cMax)
    hue = bDelta - gDelta;
  else if (g == cMax)
    hue = kHlsMax / 3 + rDelta - bDelta;
  else
    hue = 2 * kHlsMax / 3 + gDelta - rDelta;
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  out.hue = hue;
  return out;
}

ColorRef ColorHLSToRGB(int hue, int lightness, int saturation) {
  if (saturation == 0) {
    const int v = Clamp255(lightness * kRgbMax / kHlsMax);
    return MakeColorRef(v, v, v);
  }
  // magic2 is the channels' upper level and magic1 the lower. For hue 0, lightness 120 and
  // saturation 240 they are 240 and 0, and the three channels come out as pure red.
  const int magic2 = lightness <= kHlsMax / 2
                         ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                         : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
  const int magic1 = 2 * lightness - magic2;
  auto channel = [&](int h) {
    return Clamp255((HueToRgb(magic1, magic2, h) * kRgbMax + kHlsMax / 2) / kHlsMax);
  };
  return MakeColorRef(channel(hue + kHlsMax / 3), channel(hue), channel(hue - kHlsMax / 3));
}

// Truncates where ColorRGBToHLS rounds, so the two may differ by one: grey (1, 1, 1) has lightness
// 0 here and 1 there.
Hls RecolourRGBToHLS(int r, int g, int b) {
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  const double l = (cMax + cMin) / 510.0;
  double s = 0, hueDegrees = 0;
  if (cMax != cMin) {
    const double spread = cMax - cMin;
    s = l <= 0.5 ? spread / (cMax + cMin) : spread / (510.0 - cMax - cMin);
    if (r == cMax)
      hueDegrees = 60.0 * (g - b) / spread;
    else if (g == cMax)
      hueDegrees = 120.0 + 60.0 * (b - r) / spread;
    else
      hueDegrees = 240.0 + 60.0 * (r - g) / spread;
    if (hueDegrees < 0) hueDegrees += 360.0;
  }
  return Hls{static_cast<int>(hueDegrees * 240 / 360), static_cast<int>(l * 240),
             static_cast<int>(s * 240)};
}

ColorRef RecolourHLSToRGB(const Hls& hls) {
  const double l = hls.lightness / 240.0, s = hls.saturation / 240.0;
  if (hls.saturation == 0) {
    const int v = Clamp255(static_cast<int>(l * 255));
    return MakeColorRef(v, v, v);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  // Back to degrees: hue 20 is 30 degrees. At lightness 120 and saturation 240 the channels are
  // read at 150, 30 and -90 degrees, giving (255, 127, 0).
  const double h = hls.hue * 360.0 / 240.0;
  auto channel = [&](double x) { return Clamp255(static_cast<int>(RecolourChannel(m1, m2, x) * 255)); };
  return MakeColorRef(channel(h + 120), channel(h), channel(h - 120));
}

void ColorizeBitmap(QImage* bitmap, int hue) {
  MapPixels(bitmap, [hue](QRgb in) {
    Hls hls = RecolourRGBToHLS(qRed(in), qGreen(in), qBlue(in));
    // Only the hue is replaced, so pixels whose saturation is 0 stay grey.
    hls.hue = hue;
    const ColorRef c = RecolourHLSToRGB(hls);
    return qRgba(RedOf(c), GreenOf(c), BlueOf(c), qAlpha(in));
  });
}

void ShadeBitmap(QImage* bitmap, int step) {
  MapPixels(bitmap, [step](QRgb in) {
    const Hls hls = ColorRGBToHLS(MakeColorRef(qRed(in), qGreen(in), qBlue(in)));
    const ColorRef c =
        ColorHLSToRGB(hls.hue, std::clamp(hls.lightness + step, 0, 239), hls.saturation);
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
  });
}

QRegion CreateRegionFromMask(const QRect& rect, const QImage* mask) {
  if (!mask || mask->isNull()) return {};
  // An empty rect means the mask's own size. In a larger rect, the pixels beyond the mask's edges
  // are kept.
  const QRect area = rect.isEmpty() ? QRect(QPoint(0, 0), mask->size()) : QRect(QPoint(0, 0), rect.size());
  const QImage pixels = mask->convertToFormat(QImage::Format_RGB32);
  // One rectangle per run of kept pixels; rows top to bottom, runs left to
  // right, which is the banded order QRegion takes directly.
  std::vector<QRect> runs;
  for (int y = 0; y < area.height(); ++y) {
    const bool rowInMask = y < pixels.height();
    const auto* row = rowInMask ? reinterpret_cast<const QRgb*>(pixels.constScanLine(y)) : nullptr;
    int runStart = -1;
    // Runs one step past the last column, where keep is false, to close a run that touches the
    // edge. In a row of five with a key pixel at 2, runs of width 2 start at 0 and at 3.
    for (int x = 0; x <= area.width(); ++x) {
      bool keep = x < area.width();
      if (keep && row && x < pixels.width()) keep = !IsKeyPixel(row[x]);
      if (keep && runStart < 0) runStart = x;
      if (!keep && runStart >= 0) {
        runs.emplace_back(runStart, y, x - runStart, 1);
        runStart = -1;
      }
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

ColorRef baseColor() {
  // The default is computed once, while the setting is read on each call, so a changed value takes
  // effect the next time.
  static const ColorRef fallback = ColorHLSToRGB(217, 105, 200);
  return static_cast<ColorRef>(
      ReadSettingInt("Settings/SystemColor", "clrBase", static_cast<int>(fallback)));
}
