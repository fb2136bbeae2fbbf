#include "engine/engine_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SystemClock : public EngineClock {
 public:
  std::int64_t NowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SystemClock systemClock;
std::atomic<EngineClock*> currentClock{&systemClock};

}  // namespace

void SetEngineClock(EngineClock* clock) { currentClock = clock ? clock : &systemClock; }

EngineClock& CurrentEngineClock() { return *currentClock.load(std::memory_order_acquire); }

std::uint64_t EngineWakeup::Seen() {
  std::lock_guard guard(lock);
  return count;
}

void EngineWakeup::Wake() {
  {
    std::lock_guard guard(lock);
    ++count;
  }
  signal.notify_all();
}

void EngineWakeup::Wait(std::uint64_t seen) {
  std::unique_lock guard(lock);
  signal.wait(guard, [&] { return count != seen; });
}

EngineWakeup& EngineWake() {
  static EngineWakeup wakeup;
  return wakeup;
}
