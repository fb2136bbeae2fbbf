/*
 * Checks timers that are told apart by number and report their ticks through one callback. The
 * tests set, reset and kill timers, then pump the Qt event loop with RunUntil until enough ticks
 * have come or a time limit ends the wait.
 */
#include "platform/window_timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::uint32_t TIMER_PLAYBACK_TICK = 0x20000001;
constexpr std::uint32_t TIMER_SHOW_MAP = 0x20000006;

// Runs the event loop until pred() holds or the time is up.
template <typename Pred>
bool RunUntil(Pred pred, int maxMs = 3000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < maxMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return pred();
}

TEST(WindowTimers, StartRestartStop) {
  QObject owner;
  std::vector<std::uint32_t> ticks;
  WindowTimers timers(&owner, [&](std::uint32_t id) { ticks.push_back(id); });

  EXPECT_FALSE(timers.IsRunning(TIMER_PLAYBACK_TICK));
  EXPECT_EQ(timers.Period(TIMER_PLAYBACK_TICK), -1);
  timers.SetTimer(TIMER_PLAYBACK_TICK, 500);
  EXPECT_TRUE(timers.IsRunning(TIMER_PLAYBACK_TICK));
  EXPECT_EQ(timers.Period(TIMER_PLAYBACK_TICK), 500);

  // Setting it again restarts it with the new period.
  timers.SetTimer(TIMER_PLAYBACK_TICK, 10);
  EXPECT_EQ(timers.Period(TIMER_PLAYBACK_TICK), 10);
  ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 2; }));
  for (auto id : ticks) EXPECT_EQ(id, TIMER_PLAYBACK_TICK);

  EXPECT_TRUE(timers.KillTimer(TIMER_PLAYBACK_TICK));
  EXPECT_FALSE(timers.KillTimer(TIMER_PLAYBACK_TICK));
  EXPECT_FALSE(timers.IsRunning(TIMER_PLAYBACK_TICK));
  const size_t seen = ticks.size();
  // The condition never holds, so the loop runs its full 60 ms, six periods of 10 ms in which a
  // timer still alive would tick.
  RunUntil([] { return false; }, 60);
  EXPECT_EQ(ticks.size(), seen);
}

TEST(WindowTimers, AHandlerMayStopItsOwnTimerAtTheFirstTick) {
  QObject owner;
  int ticks = 0;
  // The callback is made before the object it must reach, so it goes through a pointer that is
  // filled in before the timer is set.
  WindowTimers* self = nullptr;
  WindowTimers timers(&owner, [&](std::uint32_t id) {
    ++ticks;
    self->KillTimer(id);
  });
  self = &timers;
  timers.SetTimer(TIMER_SHOW_MAP, 0);
  ASSERT_TRUE(RunUntil([&] { return ticks >= 1; }));
  RunUntil([] { return false; }, 50);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timers.IsRunning(TIMER_SHOW_MAP));
}

TEST(WindowTimers, TimersAreKeptApartById) {
  QObject owner;
  std::vector<std::uint32_t> ticks;
  WindowTimers timers(&owner, [&](std::uint32_t id) { ticks.push_back(id); });
  timers.SetTimer(TIMER_PLAYBACK_TICK, 5);
  timers.SetTimer(TIMER_SHOW_MAP, 5);
  // No events run between the two starts and this kill, so not even one tick with the killed
  // number may show up.
  timers.KillTimer(TIMER_PLAYBACK_TICK);
  ASSERT_TRUE(RunUntil([&] { return ticks.size() >= 3; }));
  for (auto id : ticks) EXPECT_EQ(id, TIMER_SHOW_MAP);
}

}  // namespace
