#pragma once
// How a repair reports its progress and learns that it should stop. The
// worker calls both from its own thread; the dialog and roavix-tool provide
// the implementation.
#include <atomic>

class RepairProgress {
 public:
  virtual ~RepairProgress() = default;
  // 0..100: 0-30 while the recording is scanned, 30-100 while it is written.
  virtual void SetProgress(int percent) = 0;
  // Read after each sample, block and window step; true stops the repair.
  virtual bool CancelRequested() const = 0;
};

// The plain implementation shared between a worker and the thread that
// watches it: both fields are atomics, nothing else is shared.
class RepairControl : public RepairProgress {
 public:
  void SetProgress(int percent) override { progress.store(percent, std::memory_order_relaxed); }
  bool CancelRequested() const override { return cancel.load(std::memory_order_relaxed); }
  void RequestCancel() { cancel.store(true, std::memory_order_relaxed); }
  int Progress() const { return progress.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> progress{0};
  std::atomic<bool> cancel{false};
};
