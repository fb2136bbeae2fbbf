/*
 * Decodes a BMP held in memory into a 32-bit image. The header fields are read byte by byte and
 * checked against the data's length before the image is allocated, so the copying loop at the end
 * needs no bounds tests of its own. Each rejected header ends in a null image.
 */
#include "skin/bitmap_member.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
// Far above any skin bitmap; keeps a lying header from asking for gigabytes.
constexpr std::int64_t kMaxSide = 16384;

// Assembles the little-endian value from single bytes, so neither the address's alignment nor the
// host's byte order matters.
std::uint32_t U32(const unsigned char* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

QImage DecodeBitmapMember(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const std::int64_t size = bytes.size();
  if (size < kFileHeaderSize + kInfoHeaderSize) return {};
  if (data[0] != 'B' || data[1] != 'M') return {};
  const std::uint32_t pixelOffset = U32(data + 10);
  const unsigned char* info = data + kFileHeaderSize;
  const std::uint32_t infoSize = U32(info);
  // The casts restore the sign, which for the height tells the row order. Widening to 64 bits
  // keeps abs() and the later products from overflowing.
  const std::int64_t width = static_cast<std::int32_t>(U32(info + 4));
  const std::int64_t height = static_cast<std::int32_t>(U32(info + 8));
  const std::uint16_t planes = U16(info + 12);
  const std::uint16_t bitCount = U16(info + 14);
  const std::uint32_t compression = U32(info + 16);
  if (infoSize < kInfoHeaderSize || kFileHeaderSize + std::int64_t{infoSize} > size) return {};
  if (planes != 1 || (bitCount != 24 && bitCount != 32)) return {};
  // The three masks sit right after the 40-byte header part, at offset 54, and must match the byte
  // order the copying loop assumes.
  if (compression == kBiBitfields) {
    // Only the plain layout of 32-bit pixels (blue, green, red, unused).
    const std::int64_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    if (bitCount != 32 || masksAt + 12 > size) return {};
    if (U32(data + masksAt) != 0x00ff0000 || U32(data + masksAt + 4) != 0x0000ff00 ||
        U32(data + masksAt + 8) != 0x000000ff)
      return {};
  } else if (compression != kBiRgb) {
    return {};
  }
  const std::int64_t rows = std::abs(height);
  if (width < 1 || rows < 1 || width > kMaxSide || rows > kMaxSide) return {};
  // Rows are padded to a multiple of four bytes: three 24-bit pixels take 9 bytes, and (72 + 31) /
  // 32 * 4 gives 12.
  const std::int64_t stride = (width * bitCount + 31) / 32 * 4;
  if (pixelOffset < kFileHeaderSize + kInfoHeaderSize) return {};
  if (std::int64_t{pixelOffset} + stride * rows > size) return {};

  QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_RGB32);
  if (image.isNull()) return {};
  const int bytesPerPixel = bitCount / 8;
  for (std::int64_t row = 0; row < rows; ++row) {
    // Positive heights store the bottom row first.
    const std::int64_t y = height > 0 ? rows - 1 - row : row;
    // The file's rows are read in stored order; only the destination row is flipped.
    const unsigned char* src = data + pixelOffset + row * stride;
    auto* dst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (std::int64_t x = 0; x < width; ++x, src += bytesPerPixel)
      dst[x] = qRgb(src[2], src[1], src[0]);
  }
  return image;
}
