// The GIF block walker, and the one-frame GIF built for every frame found.
#include <cstdint>

#include "skin/gif_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const GifLayout layout = WalkGif(bytes);
  for (const GifFrameBlocks& frame : layout.frames) BuildFrameGif(bytes, layout, frame);
  return 0;
}
