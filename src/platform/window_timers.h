#pragma once
// Timers by the program's numeric ids, one table per window. Setting a timer
// that runs already restarts it with the new period, as the window system does.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class WindowTimers {
 public:
  using Handler = std::function<void(std::uint32_t id)>;

  // Timers live on the owner's thread; each tick calls handler(id).
  WindowTimers(QObject* owner, Handler handler);
  ~WindowTimers();

  void SetTimer(std::uint32_t id, int periodMs);
  // False when no such timer was running.
  bool KillTimer(std::uint32_t id);
  bool IsRunning(std::uint32_t id) const;
  // Period in ms, -1 when not running.
  int Period(std::uint32_t id) const;
  // Ms until the next tick, -1 when not running.
  int RemainingMs(std::uint32_t id) const;

 private:
  QObject* owner;
  Handler handler;
  std::map<std::uint32_t, std::unique_ptr<QTimer>> timers;
};
