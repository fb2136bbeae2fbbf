// A bitmap member of the skin archive.
#include <cstdint>

#include "skin/bitmap_member.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image =
      DecodeBitmapMember(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  // Reading the far corner reaches the last row, so a size larger than the pixels really held
  // shows up here.
  if (!image.isNull()) (void)image.pixel(image.width() - 1, image.height() - 1);
  return 0;
}
