#pragma once
// The modal dialog that shows a repair's progress while a worker thread runs
// it: the label "please wait", the animated picture and a progress bar.
// Closing it cancels the repair and waits for the worker; it gives OK only
// when the repaired file was written. When the recording's data lies whole
// under its backup name because an earlier repair was stopped, it asks
// whether to put it back, and repairs it again on Yes.
#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/window_message.h"
#include "recordings/repair/repair.h"

class CPictureEx;
class QLabel;
class QProgressBar;
class QTimer;

class RepairWaitDlg : public QDialog, public MessageTarget {
  Q_OBJECT
 public:
  static constexpr int kLabelString = 236;
  // The restore question: %1 the recording's name, %2 the backup's.
  static constexpr int kRestoreString = 242;
  static constexpr int kAnimationPicture = 327;
  // Pause after the last write, so that a full bar is seen.
  static constexpr int kFinishedPauseMs = 500;
  static constexpr int kCloseTimerMs = 100;

  // What the worker runs; the repair itself unless a test gives another.
  using Worker = std::function<void(const std::filesystem::path&, RepairJob&, RepairProgress&, std::time_t)>;

  RepairWaitDlg(QWidget* owner, const QString& path, std::uint16_t language, Worker worker = {});
  ~RepairWaitDlg() override;

  // kRepairDone when the repaired file was written, else 0.
  int Result() const { return result.load(std::memory_order_acquire); }
  // The worker's job; read it only after the dialog has finished.
  const RepairJob& Job() const { return job; }
  QLabel* Label() const { return label; }
  QProgressBar* Progress() const { return progress; }
  CPictureEx* Picture() const { return picture; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;

 private:
  class WorkerProgress;
  void Start();
  void StartWorker();
  // After a worker that found the recording under its backup name: asks
  // whether to put it back; true when it was and a new repair started.
  bool OfferRestore();
  // Cancels when the worker still runs, waits for it, then ends the dialog.
  void Finish();
  void JoinWorker();

  const std::filesystem::path path;
  const std::uint16_t language;
  Worker worker;
  QLabel* label;
  CPictureEx* picture;
  QProgressBar* progress;
  QTimer* closeTimer;
  bool started = false;
  bool restoreOffered = false;

  // Worker thread only while it runs; read by the UI thread after the join.
  RepairJob job;
  // Atomic: set by the UI thread, read by the worker.
  RepairControl control;
  // Atomic: written by the worker once, read by the UI thread.
  std::atomic<int> result{0};
  std::thread thread;
};
