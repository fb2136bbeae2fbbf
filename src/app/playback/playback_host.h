#pragma once
// What the playback controller needs of the window that hosts it: the 500 ms
// tick, keeping the screen awake, the repair dialog and the free space of a
// drive. The main view implements it; tests use ScriptedPlaybackHost.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>

// What the repair dialog did: the repaired file written, or why not (the
// repair's own words, naming the file).
struct RepairAnswer {
  bool done = false;
  QString reason;
};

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
  // Runs the repair dialog modally for the recording: in its place (with the
  // backup beside it) when destination is empty, else as a new file at
  // destination, the recording left as it is.
  virtual RepairAnswer RunRepairDialog(const QString& path, const QString& destination, std::uint16_t language) = 0;
  // Free bytes of the drive that holds path; none when it cannot be queried.
  virtual std::optional<std::uint64_t> FreeSpace(const QString& path) = 0;
  // Empty when files can be made in the folder, else why not.
  virtual QString FolderUnwritable(const QString& folder) = 0;
};

// The statvfs answer for path's folder; none when it cannot be queried.
std::optional<std::uint64_t> DriveFreeSpace(const QString& path);
// Whether the folder can be written to (a card may be read-only): empty, or
// why not.
QString FolderWriteProblem(const QString& folder);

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
  RepairAnswer RunRepairDialog(const QString& path, const QString& destination, std::uint16_t) override {
    repairPaths.push_back(path);
    repairDestinations.push_back(destination);
    if (!destination.isEmpty() && repairCopy) return repairCopy(path, destination);
    if (destination.isEmpty() && repair && repair(path)) return {true, {}};
    return {false, failureReason};
  }
  std::optional<std::uint64_t> FreeSpace(const QString&) override { return freeSpace; }
  QString FolderUnwritable(const QString& folder) override {
    return readOnlyFolders.count(folder) ? folder + " is on a read-only file system" : QString();
  }

  // Set by the test: what the repair dialog does (nothing and "not done"
  // when empty), the free space answer.
  std::function<bool(const QString&)> repair;
  std::function<RepairAnswer(const QString& path, const QString& destination)> repairCopy;
  QString failureReason;
  std::set<QString> readOnlyFolders;  // as the controller names them, ending in /
  std::deque<QString> repairDestinations;
  std::optional<std::uint64_t> freeSpace;

  int tickPeriod = -1;
  int seekRetries = 0;
  bool awake = false;
  int keepAwakeCalls = 0;
  std::deque<QString> repairPaths;
};
