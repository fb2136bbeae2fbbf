/*
 * Checks how a later copy of the program reaches the first one, to raise its window or hand over
 * paths. BecomeFirstCopy claims a name, and the Ask calls look for a copy that holds the same
 * name. Both copies live in one process here: the asking one blocks in a second thread while the
 * test's thread runs the event loop that lets the first one reply.
 */
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(SingleInstance, TheNameIs26LowerCaseLettersAndDigits) {
  const QString name = singleInstanceEventName;
  EXPECT_EQ(name.size(), 26);
  for (QChar c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << int(c.unicode());
}

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    // Set before the test body makes an instance. The folder goes with the fixture, so one test's
    // socket files don't reach the next.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  }
  QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, NobodyAnswersWhenNoFirstCopyRuns) {
  SingleInstance second("roavixtestnobody");
  EXPECT_FALSE(second.AskFirstCopyToRaise(200));
}

TEST_F(SingleInstanceTest, ASecondCopyMakesTheFirstRaiseItsWindow) {
  SingleInstance first("roavixtestfirst");
  int raised = 0;
  ASSERT_TRUE(first.BecomeFirstCopy([&] { ++raised; }));

  // The second copy asks from another thread while this one runs its loop.
  std::atomic<int> answer{-1};
  // The answer stays -1 until the call returns, then becomes 1 or 0. The loop below ends on
  // either, so a refusal fails the check instead of hanging.
  std::thread second([&] { answer = SingleInstance("roavixtestfirst").AskFirstCopyToRaise(3000) ? 1 : 0; });
  while (answer.load() < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  second.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceTest, ASecondCopyHandsOverItsPathsInOrder) {
  SingleInstance first("roavixtestpaths");
  int raised = 0;
  QStringList received;
  // Handing over paths also raises the window, so both callbacks are expected to run.
  ASSERT_TRUE(first.BecomeFirstCopy([&] { ++raised; }, [&](const QStringList& paths) { received = paths; }));
  // Names with spaces, a line break and non-ASCII letters arrive unchanged.
  const QStringList paths = {"/media/card/DCIM", "/tmp/a b/0101123000012.mp4", "/tmp/line\nbreak.avi",
                             QString::fromUtf8("/home/\xe5\xa4\xaa\xe9\x83\x8e/x.mp4")};
  std::atomic<int> answer{-1};
  // Capturing paths by reference is fine because the thread is joined before they go out of scope.
  std::thread second([&] { answer = SingleInstance("roavixtestpaths").AskFirstCopyToOpen(paths, 3000) ? 1 : 0; });
  while (answer.load() < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  second.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(received, paths);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadCopyIsTakenOver) {
  // The same object first asks and then takes over, the order a starting copy would follow.
  SingleInstance next("roavixteststale");
  // What a killed copy leaves: the socket's file with nobody listening.
  QFile stale(next.SocketPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  // A file at the socket's path must not pass for a running copy.
  EXPECT_FALSE(next.AskFirstCopyToRaise(200));
  // Succeeds only if the leftover file doesn't block the claim to the name.
  EXPECT_TRUE(next.BecomeFirstCopy([] {}));
}

}  // namespace
