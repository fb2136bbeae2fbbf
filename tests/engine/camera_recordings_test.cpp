// The engine on recordings in the camera's own layout (MP4 and AVI), made by
// the recordings' fixture writer.
#include <gtest/gtest.h>

#include "engine/video_state.h"
#include "engine_test_support.h"
#include "render/software_render_impl.h"

namespace {

VideoState* OpenCameraRecording(const QString& name) {
  return OpenRecordingFile(QDir(ROAVIX_CAMERA_FIXTURES).filePath(name));
}

class CameraRecordingTest : public EngineSuite {
 protected:
  void TearDown() override {
    if (vs) EngineClose(vs);
  }
  static long long Shown() { return Renderer()->ShownCount(); }
  VideoState* vs = nullptr;
};

TEST_F(CameraRecordingTest, EveryPictureOfEachKindIsShownToTheEnd) {
  struct Case {
    const char* file;
    long long pictures;
  };
  for (const Case& c : {Case{"0101123000012.mp4", 150}, Case{"0101123200012.mp4", 150},
                        Case{"20140101_123300.avi", 150}}) {
    const long long before = Shown();
    vs = OpenCameraRecording(c.file);
    ASSERT_NE(vs, nullptr) << c.file;
    ASSERT_TRUE(WaitUntil([this] { return EnginePositionUs(vs) == -1; }, 30000)) << c.file;
    EXPECT_EQ(Shown() - before, c.pictures) << c.file;
    EngineClose(vs);
    vs = nullptr;
  }
}

TEST_F(CameraRecordingTest, SeekWhilePausedShowsAndReportsTheNewPosition) {
  // The AVI with its sidecar as the camera writes it, and MP4 with B
  // pictures: after the seek the picture, the position and the fraction
  // (what the progress slider and the GPS second follow) are at the target.
  for (const char* file : {"20140101_123300.avi", "0101123100012.mp4"}) {
    SCOPED_TRACE(file);
    vs = OpenCameraRecording(file);
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([base = Shown()] { return Shown() > base + 3; }, 10000));
    EnginePause(vs);
    const long long paused = WaitQuiet(Shown, 400);
    const double duration = vs->durationUs.load() / 1e6;
    EngineSeekFraction(vs, 0.6);
    ASSERT_TRUE(WaitUntil([&] { return Shown() > paused; }, 10000));
    WaitQuiet(Shown, 400);
    EXPECT_TRUE(EngineIsPaused(vs));
    const double target = 0.6 * duration;
    EXPECT_GE(vs->videoCurrentPts.load(), target - 0.1);
    EXPECT_LE(vs->videoCurrentPts.load(), target + 0.2);
    EXPECT_NEAR(EnginePositionUs(vs) / 1e6, target, 0.2);
    EXPECT_NEAR(EnginePositionFraction(vs), 0.6, 0.2 / duration);
    // The picture's place in the file agrees.
    const qint64 size = QFileInfo(QDir(ROAVIX_CAMERA_FIXTURES).filePath(file)).size();
    const double place = static_cast<double>(vs->videoCurrentPos.load()) / size;
    EXPECT_GT(place, 0.45);
    EXPECT_LT(place, 0.85);
    EngineClose(vs);
    vs = nullptr;
  }
}

}  // namespace
