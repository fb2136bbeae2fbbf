#pragma once
// The engine's wall clock, sleeps and waits. Every wait and every time
// reading of the engine goes through one EngineClock, so tests can drive
// pacing, pause and catch-up arithmetic with a clock of their own, and count
// how often the engine's threads wake.
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Where the engine's threads sleep while they have nothing to do (paused,
// or closing): whatever gives them work again calls Wake. A waiter reads
// Seen() before it looks at its reasons to wait, so a wake that comes in
// between ends its wait at once.
class EngineWakeup {
 public:
  std::uint64_t Seen();
  void Wake();
  // Blocks until a wake after `seen`; with ms >= 0 at most that long. True
  // when woken.
  bool Wait(std::uint64_t seen, int ms = -1);

 private:
  std::mutex lock;
  std::condition_variable signal;
  std::uint64_t count = 0;  // guarded by lock
};

class EngineClock {
 public:
  virtual ~EngineClock() = default;
  virtual std::int64_t NowUs() = 0;  // monotonic microseconds
  virtual void SleepMs(int ms) = 0;
  // Until `wakeup` is woken after `seen`, or ms pass (ms < 0: no limit).
  // Here, short of a wake already come, a limited wait is a sleep of ms, so
  // that a clock of tests moves its time as for a sleep.
  virtual void WaitForWake(EngineWakeup& wakeup, std::uint64_t seen, int ms);
};

// nullptr puts the system clock back. The clock must outlive its use.
void SetEngineClock(EngineClock* clock);
EngineClock& CurrentEngineClock();

// Seconds, for the engine's clocks.
inline double WallClock() { return CurrentEngineClock().NowUs() / 1000000.0; }
// Milliseconds, for the last-drawing tick.
inline std::int64_t TickCount() { return CurrentEngineClock().NowUs() / 1000; }
inline void EngineSleepMs(int ms) { CurrentEngineClock().SleepMs(ms); }

// The engine's one wakeup: play, seek, step, a picture to show, the end and
// closing wake it.
EngineWakeup& EngineWake();
inline std::uint64_t EngineWakeSeen() { return EngineWake().Seen(); }
inline void WakeEngine() { EngineWake().Wake(); }
inline void EngineWaitForWake(std::uint64_t seen, int ms = -1) {
  CurrentEngineClock().WaitForWake(EngineWake(), seen, ms);
}
