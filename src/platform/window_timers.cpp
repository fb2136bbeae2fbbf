#include "platform/window_timers.h"

WindowTimers::WindowTimers(QObject* owner, Handler handler)
    : owner(owner), handler(std::move(handler)) {}

WindowTimers::~WindowTimers() = default;

void WindowTimers::SetTimer(std::uint32_t id, int periodMs) {
  auto& timer = timers[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    timer->moveToThread(owner->thread());
    QObject::connect(timer.get(), &QTimer::timeout, owner, [this, id] {
      // A handler may kill this timer; the table entry then goes at once.
      handler(id);
    });
  }
  timer->start(periodMs < 0 ? 0 : periodMs);
}

bool WindowTimers::KillTimer(std::uint32_t id) {
  auto it = timers.find(id);
  if (it == timers.end()) return false;
  // Deleting a QTimer from inside its own timeout is safe only when deferred.
  it->second->stop();
  it->second.release()->deleteLater();
  timers.erase(it);
  return true;
}

bool WindowTimers::IsRunning(std::uint32_t id) const {
  auto it = timers.find(id);
  return it != timers.end() && it->second->isActive();
}

int WindowTimers::Period(std::uint32_t id) const {
  auto it = timers.find(id);
  return IsRunning(id) ? it->second->interval() : -1;
}

int WindowTimers::RemainingMs(std::uint32_t id) const {
  auto it = timers.find(id);
  return IsRunning(id) ? it->second->remainingTime() : -1;
}
