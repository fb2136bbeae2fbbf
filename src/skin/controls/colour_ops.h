#pragma once
// Colour values, the 0..240 hue/lightness/saturation conversions, the two
// recolouring operations on skin bitmaps and the region of a mask bitmap.
#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>

// A colour value: red in the lowest byte, then green, then blue.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return c & 0xFF; }
constexpr int GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }
QColor ToQColor(ColorRef c);

// Skin bitmaps use magenta as the transparent key colour.
inline constexpr ColorRef kKeyColour = MakeColorRef(255, 0, 255);
inline constexpr QRgb kKeyRgb = 0xFFFF00FFu;
inline bool IsKeyPixel(QRgb p) { return (p & 0x00FFFFFFu) == (kKeyRgb & 0x00FFFFFFu); }

struct Hls {
  int hue = 0;         // 0..240
  int lightness = 0;   // 0..240
  int saturation = 0;  // 0..240
  bool operator==(const Hls&) const = default;
};

// The desktop's classic integer conversion (HLSMAX 240, RGBMAX 255); the hue
// of a grey is 160.
Hls ColorRGBToHLS(ColorRef colour);
ColorRef ColorHLSToRGB(int hue, int lightness, int saturation);

// The recolouring conversion: floating point, every result truncated.
Hls RecolourRGBToHLS(int r, int g, int b);
ColorRef RecolourHLSToRGB(const Hls& hls);

// Gives every pixel the hue `hue` (0..240), keeping lightness and saturation;
// key-colour pixels and the alpha byte stay as they were. In place.
void ColorizeBitmap(QImage* bitmap, int hue);
// Moves the lightness of every pixel by `step` (clamped to 0..239); key-colour
// pixels stay as they were. In place; shaded pixels come out opaque.
void ShadeBitmap(QImage* bitmap, int step);

// `rect` moved to the origin (empty: the whole mask) without the mask's
// magenta pixels. A null mask gives an empty region.
QRegion CreateRegionFromMask(const QRect& rect, const QImage* mask);

// The skin's base colour: setting "clrBase" of "Settings/SystemColor", read
// at every call; by default hue 217, lightness 105, saturation 200.
ColorRef baseColor();
