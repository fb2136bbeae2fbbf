// Taking GIFs apart (the block walker, on GIFs of the animation's writer),
// and the writer's codes through a full table.
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include "skin/gif_blocks.h"
#include "skin/gif_frames.h"

TEST(GifBlocks, FramesWithTheirOffsetsDelaysAndDisposal) {
  const QByteArray gif = WriteGif(20, 20, kPalette,
                                  {Frame(0, 0, 20, 20, 2, 0, 1), Frame(3, 4, 5, 6, 1, 2, 2),
                                   Frame(0, 0, 20, 20, 3, 4, 3), Frame(1, 1, 2, 2, 1, -1)});
  const GifLayout layout = WalkGif(gif);
  ASSERT_TRUE(layout.isGif);
  EXPECT_EQ(layout.width, 20);
  EXPECT_EQ(layout.colourTableSize, 12);
  ASSERT_EQ(layout.frames.size(), 4u);
  const GifFrameBlocks& second = layout.frames[1];
  EXPECT_EQ(QRect(second.left, second.top, second.width, second.height), QRect(3, 4, 5, 6));
  const int delays[] = {0, 2, 4, -1};
  const int disposals[] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(layout.frames[i].delay, delays[i]) << i;
    EXPECT_EQ(layout.frames[i].disposal, disposals[i]) << i;
  }
  EXPECT_EQ(layout.frames[3].controlOffset, -1);
  // Each frame on its own is a GIF that Qt reads.
  const QImage alone = QImage::fromData(BuildFrameGif(gif, layout, second), "GIF");
  ASSERT_FALSE(alone.isNull());
}

TEST(GifBlocks, ShortOrUnknownBlocksEndTheWalkWithWhatWasRead) {
  const QByteArray gif = WriteGif(20, 20, kPalette,
                                  {Frame(0, 0, 20, 20, 2, 7), Frame(0, 0, 20, 20, 1, 7), Frame(0, 0, 20, 20, 3, 7)});
  const GifLayout whole = WalkGif(gif);
  ASSERT_EQ(whole.frames.size(), 3u);
  const GifFrameBlocks& last = whole.frames[2];
  struct {
    qsizetype cut;
    std::size_t frames;
  } cuts[] = {{last.imageOffset + last.imageSize - 2, 2}, {last.imageOffset + 5, 2}, {14, 0}, {12, 0}};
  for (const auto& c : cuts) EXPECT_EQ(WalkGif(gif.left(c.cut)).frames.size(), c.frames) << c.cut;
  QByteArray unknown = gif;
  unknown[whole.frames[1].controlOffset] = '\x55';
  EXPECT_EQ(WalkGif(unknown).frames.size(), 1u);
  QByteArray lying = gif;
  lying[10] = static_cast<char>(0x87);  // a colour table of 768 bytes that is not there
  EXPECT_EQ(WalkGif(lying).frames.size(), 0u);
  EXPECT_FALSE(WalkGif("PNG....").isGif);
}

TEST(GifWriter, CodesSurviveAFullTableAndItsReset) {
  // 256 colours of noise fill the 4096-entry code table several times.
  QList<QRgb> palette;
  for (int i = 0; i < 256; ++i) palette.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
  GifFrameData noise = Frame(0, 0, 120, 90, 0, 7);
  std::uint32_t seed = 12345;
  for (auto& index : noise.indices) {
    seed = seed * 1103515245u + 12345u;
    index = static_cast<std::uint8_t>((seed >> 16) & 0xFF);
  }
  const QImage decoded = QImage::fromData(WriteGif(120, 90, palette, {noise}), "GIF");
  ASSERT_EQ(decoded.size(), QSize(120, 90));
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(decoded.pixel(x, y) | 0xFF000000u, palette[noise.indices[y * 120 + x]]) << x << "," << y;
}
