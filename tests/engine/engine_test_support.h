#pragma once
// Shared pieces of the engine tests: the fixture recordings, a video target
// without a window, waiting with a limit, clocks the test drives, and one
// that counts how often the engine's threads wake.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_clock.h"
#include "render/software_render_impl.h"
#include "render/video_target.h"
#include "support/event_wait.h"

// Made by the engine_fixtures set-up test, in the tests' working folder.
inline QString FixtureFile(const QString& name) { return QDir::current().filePath("engine_fixtures/" + name); }

// Opens a recording through the façade, as the main view does.
inline VideoState* OpenRecordingFile(const QString& path) {
  const QFileInfo info(path);
  EngineResetSlots();
  VideoState* vs = EngineOpen(info.absolutePath() + '/', QFile::encodeName(info.fileName()));
  if (vs) EngineSetShowOnPrimary(vs, 1);
  return vs;
}

inline VideoState* OpenFixture(const QString& name) { return OpenRecordingFile(FixtureFile(name)); }

class CountingTarget : public IVideoTarget {
 public:
  int ScreenDepth() const override { return 32; }
  void Present(std::shared_ptr<VideoSurface>, std::shared_ptr<OverlayStore>) override { ++presents; }
  std::atomic<int> presents{0};
};

// A suite with the engine started once, on a target without a window.
class EngineSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    target = new CountingTarget;
    ASSERT_EQ(EngineInit(target), 1);
  }
  static void TearDownTestSuite() {
    EngineShutdown();
    delete target;
    target = nullptr;
  }
  static SoftwareRenderImpl* Renderer() { return dynamic_cast<SoftwareRenderImpl*>(EnginePrimaryRenderer()); }
  static inline CountingTarget* target = nullptr;
};

// True once pred holds; false after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) { return RunEventsUntil(pred, timeoutMs); }

// Waits until count() has not changed for quietMs; gives the last value.
inline long long WaitQuiet(const std::function<long long()>& count, int quietMs, int timeoutMs = 10000) {
  long long last = count();
  auto changed = std::chrono::steady_clock::now();
  const auto end = changed + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long long now = count();
    if (now != last) {
      last = now;
      changed = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - changed > std::chrono::milliseconds(quietMs)) {
      break;
    }
  }
  return last;
}

// Time moves only when the test says so or when the engine sleeps.
class DrivenClock : public EngineClock {
 public:
  std::int64_t NowUs() override { return now.load(); }
  void SleepMs(int ms) override { now += static_cast<std::int64_t>(ms) * 1000; }
  void Advance(double seconds) { now += static_cast<std::int64_t>(seconds * 1e6); }
  double Seconds() const { return now.load() / 1e6; }
  std::atomic<std::int64_t> now{1000000000};
};

// Time moves only when the test says so; the engine's sleeps just let other
// threads run. The engine then sees the same moment for everything done
// between two steps of the test.
class ManualClock : public EngineClock {
 public:
  std::int64_t NowUs() override { return now.load(); }
  void SleepMs(int) override { std::this_thread::sleep_for(std::chrono::microseconds(50)); }
  void Advance(double seconds) { now += static_cast<std::int64_t>(seconds * 1e6); }
  double Seconds() const { return now.load() / 1e6; }
  std::atomic<std::int64_t> now{1000000000};
};

// The clock in force when it is made (the system's, between tests); counts
// each sleep of the engine's threads and each end of a wait for a wake: the
// times they woke up.
class WakeCountingClock : public EngineClock {
 public:
  std::int64_t NowUs() override { return inner.NowUs(); }
  void SleepMs(int ms) override {
    inner.SleepMs(ms);
    ++wakes;
  }
  void WaitForWake(EngineWakeup& wakeup, std::uint64_t seen, int ms) override {
    inner.WaitForWake(wakeup, seen, ms);
    ++wakes;
  }
  std::atomic<long long> wakes{0};

 private:
  EngineClock& inner = CurrentEngineClock();
};
