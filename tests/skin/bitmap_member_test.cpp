// Decoding BMP members into images, and refusing those whose header, offset
// or sizes do not fit the data.
#include <QtEndian>
#include <gtest/gtest.h>

#include "skin/archive_fixture.h"
#include "skin/bitmap_member.h"

namespace {

// A 3 x 2 picture: rows need padding at 24 bits.
QImage Picture() {
  // At 24 bits a row is 3 x 3 = 9 bytes, padded to 12, so a decoder that forgets the padding reads
  // the second row from the wrong place. The six colours differ, which exposes swapped channels,
  // rows or columns.
  QImage image(3, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 255));
  image.setPixel(1, 0, qRgb(1, 2, 3));
  image.setPixel(2, 0, qRgb(250, 128, 0));
  image.setPixel(0, 1, qRgb(0, 0, 0));
  image.setPixel(1, 1, qRgb(10, 200, 30));
  image.setPixel(2, 1, qRgb(255, 255, 255));
  return image;
}

// The mask drops the top byte, so alpha or the unused byte of a 32-bit pixel cannot fail a
// comparison. A failed ASSERT leaves this helper but not the test that called it.
void ExpectSamePixels(const QImage& decoded, const QImage& expected, const char* what) {
  ASSERT_FALSE(decoded.isNull()) << what;
  ASSERT_EQ(decoded.size(), expected.size()) << what;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      EXPECT_EQ(decoded.pixel(x, y) & 0xffffff, expected.pixel(x, y) & 0xffffff)
          << what << " at " << x << "," << y;
}

TEST(BitmapMember, DecodesTrueColourBitmapsEitherWayUp) {
  ExpectSamePixels(DecodeBitmapMember(fixture::Bmp(Picture(), 24)), Picture(), "24-bit bottom-up");
  ExpectSamePixels(DecodeBitmapMember(fixture::Bmp(Picture(), 32)), Picture(), "32-bit bottom-up");
  ExpectSamePixels(DecodeBitmapMember(fixture::Bmp(Picture(), 24, true)), Picture(), "24-bit top-down");
  // Pixel data further back than the headers (a colour table in between).
  QByteArray gap = fixture::Bmp(Picture());
  // The headers take 14 + 40 = 54 bytes. Eight filler bytes inserted there move the pixels to 62,
  // so the offset field at byte 10 has to be raised to match.
  gap.insert(54, QByteArray(8, '\x55'));
  qToLittleEndian<quint32>(62, gap.data() + 10);
  ExpectSamePixels(DecodeBitmapMember(gap), Picture(), "offset 62");
}

TEST(BitmapMember, HeadersThatDoNotFitGiveANullImage) {
  const QByteArray good = fixture::Bmp(Picture());
  // Patches one field of a fresh copy, so the cases cannot affect each other. Planes and bits per
  // pixel are 16-bit fields: four bytes written at 26 would also overwrite the bit count at 28.
  auto with = [&good](int at, quint32 value, int bytes = 4) {
    QByteArray bmp = good;
    if (bytes == 4) qToLittleEndian<quint32>(value, bmp.data() + at);
    else qToLittleEndian<quint16>(static_cast<quint16>(value), bmp.data() + at);
    return bmp;
  };
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The height 0x80000000 is the lowest signed 32-bit value, whose negation does not fit in 32
  // bits, so a decoder cannot simply flip its sign.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"only the file header", good.left(14)},
      {"headers cut short", good.left(40)},
      {"last row cut short", good.left(good.size() - 1)},
      {"no signature", QByteArray("XY") + good.mid(2)},
      {"offset past the end", with(10, 0xfffffff0)},
      {"offset inside the headers", with(10, 20)},
      {"offset pushes the rows past the end", with(10, 58)},
      {"information header too small", with(14, 12)},
      {"information header longer than the file", with(14, 4000)},
      {"width 0", with(18, 0)},
      {"negative width", with(18, 0xfffffffd)},
      {"height 0", with(22, 0)},
      {"height larger than the rows", with(22, 3)},
      {"huge width", with(18, 0x7fffffff)},
      {"huge negative height", with(22, 0x80000000)},
      {"8 bits per pixel", with(28, 8, 2)},
      {"two planes", with(26, 2, 2)},
      {"run-length compression", with(30, 1)},
      {"bit fields at 24 bits", with(30, 3)},
  };
  for (const Case& c : cases) EXPECT_TRUE(DecodeBitmapMember(c.bytes).isNull()) << c.what;
}

}  // namespace
