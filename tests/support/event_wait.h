#pragma once
// Runs the Qt event loop (timers, posted events) until a condition holds.
#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

// False when timeoutMs passed first.
inline bool RunEventsUntil(const std::function<bool()>& pred, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
