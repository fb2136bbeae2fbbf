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
  void WaitForWake(EngineWakeup& wakeup, std::uint64_t seen, int ms) override { wakeup.Wait(seen, ms); }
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

bool EngineWakeup::Wait(std::uint64_t seen, int ms) {
  std::unique_lock guard(lock);
  const auto woken = [&] { return count != seen; };
  if (ms < 0) {
    signal.wait(guard, woken);
    return true;
  }
  return signal.wait_for(guard, std::chrono::milliseconds(ms), woken);
}

void EngineClock::WaitForWake(EngineWakeup& wakeup, std::uint64_t seen, int ms) {
  if (ms < 0)
    wakeup.Wait(seen);
  else if (wakeup.Seen() == seen)
    SleepMs(ms);
}

EngineWakeup& EngineWake() {
  static EngineWakeup wakeup;
  return wakeup;
}
