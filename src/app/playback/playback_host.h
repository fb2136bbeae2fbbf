#pragma once
// What the playback controller needs of the window that hosts it: the 500 ms
// tick, keeping the screen awake, the repair dialog and the free space of a
// drive. The main view implements it; tests use ScriptedPlaybackHost.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

class IPlaybackHost {
 public:
  virtual ~IPlaybackHost() = default;

  // The playback tick: the host calls the controller's Tick every periodMs.
  virtual void StartTickTimer(int periodMs) = 0;
  virtual void StopTickTimer() = 0;
  virtual bool TickTimerRunning() const = 0;
  // Calls the controller's RetryKeySeek once, after ms (a seek by key waits
  // for the one under way).
  virtual void StartSeekRetry(int ms) = 0;
  // Keeps the screen saver from starting while on.
  virtual void KeepAwake(bool on) = 0;
  // Runs the repair dialog modally for the recording; true when the repaired
  // file was written.
  virtual bool RunRepairDialog(const QString& path, std::uint16_t language) = 0;
  // Free bytes of the drive that holds path; none when it cannot be queried.
  virtual std::optional<std::uint64_t> FreeSpace(const QString& path) = 0;
};

// The statvfs answer for path's folder; none when it cannot be queried.
std::optional<std::uint64_t> DriveFreeSpace(const QString& path);

class ScriptedPlaybackHost : public IPlaybackHost {
 public:
  void StartTickTimer(int periodMs) override { tickPeriod = periodMs; }
  void StopTickTimer() override { tickPeriod = -1; }
  bool TickTimerRunning() const override { return tickPeriod > 0; }
  void StartSeekRetry(int) override { ++seekRetries; }
  void KeepAwake(bool on) override {
    awake = on;
    ++keepAwakeCalls;
  }
  bool RunRepairDialog(const QString& path, std::uint16_t) override {
    repairPaths.push_back(path);
    if (repair) return repair(path);
    return false;
  }
  std::optional<std::uint64_t> FreeSpace(const QString&) override { return freeSpace; }

  // Set by the test: what the repair dialog does (nothing and "not done"
  // when empty), the free space answer.
  std::function<bool(const QString&)> repair;
  std::optional<std::uint64_t> freeSpace;

  int tickPeriod = -1;
  int seekRetries = 0;
  bool awake = false;
  int keepAwakeCalls = 0;
  std::deque<QString> repairPaths;
};
