#include "platform/quit_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

void RunLoopFor(int ms) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool HandlerIs(int signal, void (*handler)(int)) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == handler;
}

TEST(QuitSignals, EachSignalReachesTheEventLoopOnce) {
  struct Case {
    int signal;
    int exitStatus;
  } cases[] = {{SIGTERM, 0}, {SIGINT, 130}, {SIGHUP, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    std::vector<int> seen;
    {
      QuitSignals handlers([&](int signal) { seen.push_back(signal); });
      // A library that set the default action back (the web engine does).
      std::signal(c.signal, SIG_DFL);
      QuitSignals::Install();
      raise(c.signal);
      EXPECT_TRUE(seen.empty()) << "not from inside the handler";
      RunLoopFor(100);
      EXPECT_EQ(seen, std::vector<int>{c.signal});
      EXPECT_EQ(QuitSignals::Received(), c.signal);
      EXPECT_EQ(QuitSignals::ExitStatus(c.signal), c.exitStatus);
    }
    EXPECT_TRUE(HandlerIs(c.signal, SIG_DFL));
    EXPECT_EQ(QuitSignals::Received(), 0);
  }
}

TEST(QuitSignals, ASecondSignalEndsTheProgramAtOnce) {
  EXPECT_EXIT(
      {
        QuitSignals handlers([](int) {});
        raise(SIGTERM);
        // Still running: the first only asks the event loop.
        raise(SIGINT);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

TEST(QuitSignals, ASignalIgnoredAtStartStaysIgnored) {
  // As under nohup.
  std::signal(SIGHUP, SIG_IGN);
  int calls = 0;
  {
    QuitSignals handlers([&](int) { ++calls; });
    EXPECT_TRUE(HandlerIs(SIGHUP, SIG_IGN));
    raise(SIGHUP);
    RunLoopFor(100);
    EXPECT_EQ(calls, 0);
  }
  EXPECT_TRUE(HandlerIs(SIGHUP, SIG_IGN));
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
