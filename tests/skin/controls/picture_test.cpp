// The animated picture: taking GIFs apart, the animation thread and its stop.
#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "gif_writer.h"
#include "skin/controls/control_test_support.h"
#include "skin/controls/picture_ex.h"
#include "skin/gif_blocks.h"
#include "support/event_wait.h"

namespace {

const QList<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

GifFrameData Frame(int left, int top, int w, int h, std::uint8_t index, int delay, int disposal = 0) {
  GifFrameData f;
  f.left = left;
  f.top = top;
  f.width = w;
  f.height = h;
  f.indices.assign(static_cast<std::size_t>(w * h), index);
  f.delay = delay;
  f.disposal = disposal;
  return f;
}

// Waits for a condition of the animation thread; the bound only keeps a
// broken thread from hanging the test.
template <typename Condition>
bool WaitFor(Condition condition) {
  return RunEventsUntil(condition, 20000);
}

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

TEST(PictureEx, FrameWaits) {
  struct {
    int delay, ms;
  } cases[] = {{7, 70}, {5, 50}, {4, 100}, {2, 100}, {0, 100}, {-1, 100}, {100, 1000}};
  for (const auto& c : cases) EXPECT_EQ(CPictureEx::FrameWaitMs(c.delay), c.ms) << c.delay;
}

TEST(PictureEx, StillPicturesNeedNoThread) {
  CPictureEx picture;
  const QByteArray oneFrame = WriteGif(8, 6, kPalette, {Frame(0, 0, 8, 6, 1, 7)});
  ASSERT_TRUE(picture.Load(oneFrame));
  EXPECT_TRUE(picture.IsGif());
  EXPECT_EQ(picture.FrameCount(), 0);
  EXPECT_TRUE(picture.Draw());
  EXPECT_FALSE(picture.IsAnimating());
  EXPECT_EQ(picture.size(), QSize(8, 6));
  EXPECT_EQ(picture.Snapshot().pixel(3, 3), qRgb(255, 0, 0));

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  Solid(5, 4, qRgb(0, 200, 0)).save(&buffer, "PNG");
  ASSERT_TRUE(picture.Load(png));
  EXPECT_FALSE(picture.IsGif());
  EXPECT_TRUE(picture.Draw());
  EXPECT_EQ(picture.Snapshot().pixel(2, 2), qRgb(0, 200, 0));

  EXPECT_FALSE(picture.Load("neither a GIF nor a picture"));
  EXPECT_FALSE(picture.Draw());
  EXPECT_FALSE(picture.Load(WriteGif(8, 6, kPalette, {}))) << "a GIF without frames";
}

TEST(PictureEx, RepairAnimationPlaysItsTwelveFramesInALoop) {
  CPictureEx picture;
  ASSERT_TRUE(picture.LoadResource(327, "GIF"));
  EXPECT_EQ(picture.PictureSize(), QSize(100, 100));
  const auto frames = picture.Frames();
  ASSERT_EQ(frames.size(), 12u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.delay, 7);
    EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), QRect(0, 0, 100, 100));
  }
  EXPECT_FALSE(picture.LoadResource(328, "GIF"));
  ASSERT_TRUE(picture.LoadResource(327, "GIF"));
  const int before = CPictureEx::LiveAnimationThreads();
  ASSERT_TRUE(picture.Draw());
  EXPECT_TRUE(picture.IsAnimating());
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before + 1);
  ASSERT_TRUE(WaitFor([&] { return picture.FramesShown() > 13; })) << "goes round more than once";
  picture.Stop();
  EXPECT_FALSE(picture.IsAnimating());
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before);
}

TEST(PictureEx, DestroyingTheWindowMidAnimationStopsTheThreadFirst) {
  const int before = CPictureEx::LiveAnimationThreads();
  auto dialog = std::make_unique<QWidget>();
  auto* picture = new CPictureEx(dialog.get());
  // Long frames: the thread is asleep in its wait when the window goes.
  ASSERT_TRUE(picture->Load(WriteGif(10, 10, kPalette,
                                     {Frame(0, 0, 10, 10, 1, 500), Frame(2, 2, 4, 4, 2, 500, 3)})));
  dialog->show();
  ASSERT_TRUE(picture->Draw());
  ASSERT_TRUE(WaitFor([&] { return picture->FramesShown() >= 1; }));
  EXPECT_EQ(picture->Snapshot().pixel(5, 5), qRgb(255, 0, 0));
  dialog.reset();
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before);
  DrainEvents();  // a late frame message finds no window
}

}  // namespace
