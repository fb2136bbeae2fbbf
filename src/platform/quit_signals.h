#pragma once
// SIGTERM, SIGINT and SIGHUP as a call on the event loop's thread. The
// handler only writes the signal's number into a pipe that a socket notifier
// watches, so that the program ends the way closing its window does, from
// the event loop (or from the loop of an open dialog). A second signal before
// the program has ended ends it at once.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  // onSignal runs once, for the first signal, on this object's thread.
  explicit QuitSignals(std::function<void(int signal)> onSignal);
  ~QuitSignals() override;

  // Installs the handlers (again): libraries that set the three signals
  // back to their default actions while they start (the web engine does)
  // must be followed by this.
  static void Install();
  // The first of the three signals received while a QuitSignals exists, or 0.
  static int Received();
  // The program's exit status when `signal` ended it: 130 for SIGINT (the
  // shell's 128 + 2), 0 for a clean end on SIGTERM and SIGHUP.
  static int ExitStatus(int signal);

 private:
  void OnReadable();

  std::function<void(int)> onSignal;
  std::unique_ptr<QSocketNotifier> notifier;
};
