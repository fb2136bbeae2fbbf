// Seeks through the façade on MP4 (with and without B pictures) and AVI,
// while playing and while paused, with the decoder's frame threads on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <mutex>
#include <random>

#include "engine/engine_wide.h"
#include "engine/video_state.h"
#include "engine_test_support.h"
#include "platform/message_ids.h"
#include "support/message_recorder.h"

namespace {


// The first picture the engine showed after each seek, by the number of
// seeks carried out before it.
class FirstPictures {
 public:
  FirstPictures() {
    EngineSetShowObserver([this](const ShownPictureInfo& info) {
      std::lock_guard guard(lock);
      firstPts.emplace(info.seeks, info.pts);
    });
  }
  ~FirstPictures() { EngineSetShowObserver(nullptr); }
  bool Has(std::uint64_t seeks) {
    std::lock_guard guard(lock);
    return firstPts.count(seeks) > 0;
  }
  double Pts(std::uint64_t seeks) {
    std::lock_guard guard(lock);
    return firstPts.at(seeks);
  }

 private:
  std::mutex lock;
  std::map<std::uint64_t, double> firstPts;  // guarded by lock
};

class SeekTest : public EngineSuite {
 protected:
  void SetUp() override { engine_wide::notifyWindow = messages.Handle(); }
  void TearDown() override {
    if (vs) EngineClose(vs);
    engine_wide::notifyWindow = 0;
  }
  MessageRecorder messages;
  VideoState* vs = nullptr;
};

constexpr double kFrame = 1.0 / 30;
// The first picture shown is the one on screen at the target: it starts
// less than a picture before it.
constexpr double kBefore = kFrame;

TEST_F(SeekTest, RandomSeeksShowThePictureAtTheTarget) {
  struct Case {
    const char* file;
    bool paused;
    int seeks;
  };
  const Case cases[] = {
      {"bframes.mp4", false, 34}, {"bframes.mp4", true, 33}, {"tone.mp4", false, 33},
      {"tone.mp4", true, 33},     {"indexed.avi", false, 34}, {"indexed.avi", true, 33},
  };
  std::mt19937 random(12);
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << (c.paused ? " paused" : " playing"));
    FirstPictures first;
    vs = OpenFixture(c.file);
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return first.Has(0); }, 10000));
    if (c.paused) EnginePause(vs);
    const double duration = vs->durationUs.load() / 1e6;
    std::uniform_real_distribution<double> fraction(0.0, 0.95);
    for (int i = 1; i <= c.seeks; ++i) {
      const double f = fraction(random);
      const double target = static_cast<double>(static_cast<std::int64_t>(duration * 1e6 * f)) / 1e6;
      EngineSeekFraction(vs, f);
      ASSERT_TRUE(WaitUntil([&] { return first.Has(i); }, 10000)) << "seek " << i << " to " << target;
      const double pts = first.Pts(i);
      EXPECT_GE(pts, target - kBefore - 0.001) << "seek " << i;
      EXPECT_LE(pts, target + kFrame + 0.001) << "seek " << i;
      EXPECT_EQ(EngineIsPaused(vs), c.paused);
      // The position follows the picture, not the start of the file.
      EXPECT_GE(EnginePositionUs(vs) / 1e6, target - kBefore - 0.001) << "seek " << i;
    }
    EngineClose(vs);
    vs = nullptr;
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("READ Error"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("error while seeking"), std::string::npos) << errors;
  EXPECT_TRUE(messages.received.empty());
}

TEST_F(SeekTest, CloseDuringASeekEndsEveryThread) {
  // Closing waits for every thread of the recording: a hang fails the test
  // by its time limit. The delays reach the seek at different stages.
  const char* files[] = {"bframes.mp4", "indexed.avi"};
  const int delaysMs[] = {0, 1, 3, 10, 30};
  for (const char* file : files) {
    for (int delay : delaysMs) {
      SCOPED_TRACE(testing::Message() << file << " closed " << delay << " ms after the seek");
      vs = OpenFixture(file);
      ASSERT_NE(vs, nullptr);
      ASSERT_TRUE(WaitUntil([this] { return EnginePositionUs(vs) > 0; }, 10000));
      EngineSeekFraction(vs, 0.7);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      EngineClose(vs);
      vs = nullptr;
    }
  }
}

}  // namespace
