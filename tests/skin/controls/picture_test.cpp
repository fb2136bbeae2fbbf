// The animated picture: loading, the animation thread and its stop.
#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "skin/controls/control_test_support.h"
#include "skin/controls/picture_ex.h"
#include "skin/gif_frames.h"
#include "support/event_wait.h"

namespace {

// Waits for a condition of the animation thread; the bound only keeps a
// broken thread from hanging the test.
template <typename Condition>
bool WaitFor(Condition condition) {
  return RunEventsUntil(condition, 20000);
}

TEST(PictureEx, FrameWaits) {
  // Delays of 5 and more are taken as hundredths of a second, so 7 gives 70 ms; smaller ones, zero
  // and the missing delay -1 all wait 100 ms.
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

  // A failed Load leaves nothing to draw, not even the PNG that was drawn just before.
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
  // Loaded again so that the animation below does not depend on what the failed load of 328 left
  // behind.
  ASSERT_TRUE(picture.LoadResource(327, "GIF"));
  const int before = CPictureEx::LiveAnimationThreads();
  ASSERT_TRUE(picture.Draw());
  EXPECT_TRUE(picture.IsAnimating());
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before + 1);
  // With twelve frames, a count above 13 means that the second round has begun. At 70 ms a frame
  // that takes about a second.
  ASSERT_TRUE(WaitFor([&] { return picture.FramesShown() > 13; })) << "goes round more than once";
  picture.Stop();
  EXPECT_FALSE(picture.IsAnimating());
  // Checked without waiting: the thread has to be gone by the time Stop returns.
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before);
}

TEST(PictureEx, DestroyingTheWindowMidAnimationStopsTheThreadFirst) {
  const int before = CPictureEx::LiveAnimationThreads();
  auto dialog = std::make_unique<QWidget>();
  // The dialog owns the picture as its child and deletes it, so the pointer must not be used after
  // dialog.reset().
  auto* picture = new CPictureEx(dialog.get());
  // Long frames: the thread is asleep in its wait when the window goes.
  ASSERT_TRUE(picture->Load(WriteGif(10, 10, kPalette,
                                     {Frame(0, 0, 10, 10, 1, 500), Frame(2, 2, 4, 4, 2, 500, 3)})));
  dialog->show();
  ASSERT_TRUE(picture->Draw());
  ASSERT_TRUE(WaitFor([&] { return picture->FramesShown() >= 1; }));
  // The blue second frame covers columns and rows 2 to 5 and so this pixel too; red shows that the
  // first frame is still up.
  EXPECT_EQ(picture->Snapshot().pixel(5, 5), qRgb(255, 0, 0));
  dialog.reset();
  EXPECT_EQ(CPictureEx::LiveAnimationThreads(), before);
  DrainEvents();  // a late frame message finds no window
}

}  // namespace
