// The real program, started as a user would (offscreen, nobody to answer
// dialogs): single instance and the missing string bundle.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/single_instance.h"
#include "support/test_paths.h"

namespace {

class ProgramStart : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ROAVIX_DIALOGS", "log");
    env.insert("XDG_RUNTIME_DIR", runtime.path());  // apart from any real copy
    env.insert("QT_LOGGING_RULES", "roavix.frame.debug=true");
  }

  void Start(QProcess& process, const QString& program) {
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  QTemporaryDir runtime;
  QProcessEnvironment env;
};

TEST_F(ProgramStart, ASecondCopyRaisesTheFirstAndEnds) {
  QProcess first;
  Start(first, TestBinFile("roavix"));
  // Wait until the first copy listens.
  const QString socket = QDir(runtime.path()).filePath(singleInstanceEventName);
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(socket) && waited.elapsed() < 20000) QThread::msleep(20);
  ASSERT_TRUE(QFile::exists(socket)) << first.readAllStandardError().toStdString();

  QProcess second;
  Start(second, TestBinFile("roavix"));
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("restore and raise"));

  QByteArray firstLog;
  waited.restart();
  while (!firstLog.contains("restore and raise requested") && waited.elapsed() < 10000) {
    first.waitForReadyRead(100);
    firstLog += first.readAllStandardError();
  }
  EXPECT_TRUE(firstLog.contains("restore and raise requested")) << firstLog.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  first.waitForFinished(10000);
}

TEST_F(ProgramStart, AMissingStringBundleEndsTheStartWithItsMessage) {
  // The program alone in a folder: nothing beside it.
  QTemporaryDir alone;
  ASSERT_TRUE(alone.isValid());
  const QString copy = QDir(alone.path()).filePath("roavix");
  ASSERT_TRUE(QFile::copy(TestBinFile("roavix"), copy));
  QProcess process;
  Start(process, copy);
  ASSERT_TRUE(process.waitForFinished(20000));
  const QByteArray log = process.readAllStandardError();
  EXPECT_NE(process.exitCode(), 0);
  EXPECT_TRUE(log.contains("dialog message: Load RoavixRes.rcc fail!!")) << log.toStdString();
  // It ended before any window existed: no copy listens.
  EXPECT_FALSE(QFile::exists(QDir(runtime.path()).filePath(singleInstanceEventName)));
}

}  // namespace
