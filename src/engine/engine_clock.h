#pragma once
// The engine's wall clock and sleeps. Every wait and every time reading of the
// engine goes through one EngineClock, so tests can drive pacing, pause and
// catch-up arithmetic with a clock of their own.
#include <cstdint>

class EngineClock {
 public:
  virtual ~EngineClock() = default;
  virtual std::int64_t NowUs() = 0;  // monotonic microseconds
  virtual void SleepMs(int ms) = 0;
};

// nullptr puts the system clock back. The clock must outlive its use.
void SetEngineClock(EngineClock* clock);
EngineClock& CurrentEngineClock();

// Seconds, for the engine's clocks.
inline double WallClock() { return CurrentEngineClock().NowUs() / 1000000.0; }
// Milliseconds, for the last-drawing tick.
inline std::int64_t TickCount() { return CurrentEngineClock().NowUs() / 1000; }
inline void EngineSleepMs(int ms) { CurrentEngineClock().SleepMs(ms); }
