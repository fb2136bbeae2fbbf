// Colour conversions, recolouring, mask regions and the painter's tiles.
#include <QPainter>
#include <gtest/gtest.h>

#include "skin/controls/colour_ops.h"
#include "skin/controls/painter.h"
#include "skin/controls/control_test_support.h"

namespace {

// Hue, lightness and saturation run on scales up to 240. Greys have no hue of their own and are
// given 160, which a comparison of hues has to allow for.
TEST(ColourConversion, DesktopHlsMatchesKnownValues) {
  struct Case {
    ColorRef rgb;
    Hls hls;
  } cases[] = {
      {MakeColorRef(255, 0, 0), {0, 120, 240}},
      {MakeColorRef(0, 255, 0), {80, 120, 240}},
      {MakeColorRef(0, 0, 255), {160, 120, 240}},
      {MakeColorRef(128, 128, 128), {160, 120, 0}},
      {MakeColorRef(255, 255, 255), {160, 240, 0}},
      {MakeColorRef(0, 0, 0), {160, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorRGBToHLS(c.rgb), c.hls) << std::hex << c.rgb;
    // Not every colour survives the way back: grey 128 has lightness 120, and 120 x 255 / 240 =
    // 127.5 is cut to 127.
    EXPECT_EQ(ColorHLSToRGB(c.hls.hue, c.hls.lightness, c.hls.saturation),
              c.rgb == MakeColorRef(128, 128, 128) ? MakeColorRef(127, 127, 127) : c.rgb)
        << std::hex << c.rgb;
  }
}

TEST(ColourConversion, DefaultBaseColourIsHue217Lightness105Saturation200) {
  EXPECT_EQ(ColorHLSToRGB(217, 105, 200), MakeColorRef(205, 18, 125));
  const Hls back = ColorRGBToHLS(MakeColorRef(205, 18, 125));
  // The tolerance of 1 covers the rounding to whole RGB values in between.
  EXPECT_NEAR(back.hue, 217, 1);
  EXPECT_NEAR(back.lightness, 105, 1);
  EXPECT_NEAR(back.saturation, 200, 1);
}

TEST(ColourConversion, RecolourConversionTruncates) {
  // Orange: max 255, min 0 -> L 0.5 -> 120; S 1 -> 240; hue 30 degrees -> 20.
  EXPECT_EQ(RecolourRGBToHLS(255, 128, 0), (Hls{20, 120, 240}));
  // Back: h = 30 degrees; green = f(30) = 0 + 1 * 30 / 60 = 0.5 -> 127.
  EXPECT_EQ(RecolourHLSToRGB(Hls{20, 120, 240}), MakeColorRef(255, 127, 0));
  // With saturation 0 the hue plays no part: 60 / 240 x 255 = 63.75, cut to 63 in each channel.
  EXPECT_EQ(RecolourHLSToRGB(Hls{100, 60, 0}), MakeColorRef(63, 63, 63));
}

TEST(Recolouring, ColorizeKeepsKeyPixelsAlphaAndLightness) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 200));
  // The key pixel sits between two recoloured ones, so this also shows that meeting it does not
  // end the row.
  image.setPixel(1, 0, kKeyRgb);
  image.setPixel(2, 0, qRgba(255, 0, 0, 200));
  // Red and green share lightness 120 and saturation 240, so replacing hue 0 by 80 gives pure
  // green. Alpha 200 is carried over unchanged.
  ColorizeBitmap(&image, 80);  // to green
  EXPECT_EQ(image.pixel(0, 0), qRgba(0, 255, 0, 200));
  EXPECT_EQ(image.pixel(1, 0), kKeyRgb);
  EXPECT_EQ(image.pixel(2, 0), qRgba(0, 255, 0, 200));
}

TEST(Recolouring, ShadeMovesLightnessAndClamps) {
  QImage image(3, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(128, 128, 128));
  image.setPixel(1, 0, kKeyRgb);
  image.setPixel(2, 0, qRgb(250, 250, 250));
  ShadeBitmap(&image, 20);
  // 120 + 20 = 140 -> 148; 235 + 20 is clamped to 239 -> 253.
  EXPECT_EQ(image.pixel(0, 0), qRgb(148, 148, 148));
  EXPECT_EQ(image.pixel(1, 0), kKeyRgb);
  EXPECT_EQ(image.pixel(2, 0), qRgb(253, 253, 253));
  // Far below the range, the lightness stops at 0 and the pixel becomes black.
  ShadeBitmap(&image, -300);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(MaskRegion, FourByFourWithMagentaCornersLosesTheCorners) {
  QImage mask = Solid(4, 4, qRgb(0, 0, 0));
  for (QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(3, 3)}) mask.setPixel(p, kKeyRgb);
  // An empty rectangle sets no limit, so the region covers the whole mask except its key pixels.
  const QRegion region = CreateRegionFromMask(QRect(), &mask);
  int area = 0;
  // The rectangles of a QRegion do not overlap, so their areas can be added: 16 pixels less 4
  // corners is 12.
  for (const QRect& r : region) area += r.width() * r.height();
  EXPECT_EQ(area, 12);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
      EXPECT_EQ(region.contains(QPoint(x, y)), !corner) << x << "," << y;
    }
  // Without a mask the region is empty and does not stand for the full rectangle, so a caller has
  // to treat that case separately.
  EXPECT_TRUE(CreateRegionFromMask(QRect(), nullptr).isEmpty());
  // A rectangle moved to the origin limits the region.
  EXPECT_EQ(CreateRegionFromMask(QRect(10, 10, 2, 2), &mask).boundingRect(), QRect(0, 0, 2, 2));
}

TEST(Painter, TransparentDrawLeavesKeyPixelsAndStretches) {
  QImage source = Solid(2, 1, qRgb(0, 0, 255));
  source.setPixel(1, 0, kKeyRgb);
  QImage target = Solid(4, 2, qRgb(10, 10, 10));
  {
    // The painter lives in a block of its own, so it has finished with the image before the pixels
    // are read.
    QPainter dc(&target);
    // The 2 x 1 source is doubled both ways. Columns 0 and 1 become blue, while 2 and 3 come from
    // the key pixel and keep the target's colour. The exact values show that no blending takes
    // place at the border.
    CPainter(&dc).DrawTransparent(&source, QRect(0, 0, 4, 2), source.rect());
  }
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(2, 0), qRgb(10, 10, 10));
  EXPECT_EQ(target.pixel(3, 1), qRgb(10, 10, 10));
}

TEST(Painter, TilesRepeatAndCutTheLastCopy) {
  // 3 columns: a marker, then two plain ones; 10 wide gives copies at 0, 3, 6, 9.
  QImage tile = Solid(3, 1, qRgb(90, 90, 90));
  tile.setPixel(0, 0, qRgb(0, 200, 0));
  QImage target = Solid(12, 3, qRgb(0, 0, 0));
  {
    QPainter dc(&target);
    CPainter(&dc).TileHorizontal(&tile, QRect(0, 0, 10, 3));
  }
  for (int x = 0; x < 12; ++x) {
    // Read in the bottom row although the tile is one pixel high, so the tile must also fill the
    // height. Columns 10 and 11 lie outside the rectangle and stay black.
    const QRgb expected = x >= 10 ? qRgb(0, 0, 0) : x % 3 == 0 ? qRgb(0, 200, 0) : qRgb(90, 90, 90);
    EXPECT_EQ(target.pixel(x, 2), expected) << x;
  }
  QImage strip = Solid(1, 4, qRgb(90, 90, 90));
  strip.setPixel(0, 0, qRgb(0, 200, 0));
  QImage column = Solid(2, 7, qRgb(0, 0, 0));
  {
    QPainter dc(&column);
    // Six rows hold one full copy of 4 and the first 2 rows of a second. The marker returns at row
    // 4, and row 6 is left untouched.
    CPainter(&dc).TileVertical(&strip, QRect(0, 0, 2, 6));
  }
  EXPECT_EQ(column.pixel(1, 0), qRgb(0, 200, 0));
  EXPECT_EQ(column.pixel(1, 4), qRgb(0, 200, 0));
  EXPECT_EQ(column.pixel(1, 5), qRgb(90, 90, 90));
  EXPECT_EQ(column.pixel(1, 6), qRgb(0, 0, 0));
}

}  // namespace
