#include "platform/quit_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Set once, before the first handler is installed; the handler reads them.
int pipeRead = -1;
int pipeWrite = -1;
// The first signal seen; the handler writes it.
std::atomic<int> received{0};
// Signals that the program was started with ignored (nohup, a background job
// of a shell) stay ignored; found at the first Install.
bool ignoredAtStart[std::size(kQuitSignals)] = {};
bool startChecked = false;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnQuitSignal(int signal) {
  int none = 0;
  if (!received.compare_exchange_strong(none, signal)) {
    // The program is already ending and is asked again: end now, as the
    // signal's default action does.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
    raise(signal);
    _exit(128 + signal);
  }
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  // A full pipe cannot happen: only the first signal is written.
  [[maybe_unused]] const ssize_t written = write(pipeWrite, &byte, 1);
  errno = savedErrno;
}

bool OpenPipe() {
  if (pipeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  pipeRead = fds[0];
  pipeWrite = fds[1];
  return true;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> callback) : onSignal(std::move(callback)) {
  if (!OpenPipe()) return;
  notifier = std::make_unique<QSocketNotifier>(pipeRead, QSocketNotifier::Read);
  connect(notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::OnReadable);
  Install();
}

QuitSignals::~QuitSignals() {
  // The actions the program started with again: nothing is left to hand a
  // signal to.
  for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
    std::signal(kQuitSignals[i], ignoredAtStart[i] ? SIG_IGN : SIG_DFL);
  startChecked = false;
  received.store(0);
}

void QuitSignals::Install() {
  if (pipeWrite < 0) return;
  for (std::size_t i = 0; i < std::size(kQuitSignals); ++i) {
    if (!startChecked) {
      struct sigaction current {};
      sigaction(kQuitSignals[i], nullptr, &current);
      ignoredAtStart[i] = current.sa_handler == SIG_IGN;
    }
    struct sigaction action {};
    action.sa_handler = ignoredAtStart[i] ? SIG_IGN : OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A read or write that the signal interrupts is restarted.
    action.sa_flags = SA_RESTART;
    sigaction(kQuitSignals[i], &action, nullptr);
  }
  startChecked = true;
}

int QuitSignals::Received() { return received.load(); }

int QuitSignals::ExitStatus(int signal) { return signal == SIGINT ? 128 + SIGINT : 0; }

void QuitSignals::OnReadable() {
  unsigned char byte = 0;
  while (read(pipeRead, &byte, 1) == 1) {
  }
  const int signal = received.load();
  if (signal == 0 || !onSignal) return;
  // Once: the handler writes only the first signal.
  auto callback = std::move(onSignal);
  onSignal = nullptr;
  callback(signal);
}
