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
#include "recordings/fixture_paths.h"
#include "roavix_version.h"
#include "support/test_paths.h"
#include "support/special_files.h"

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
    // The map panel's browser refuses to start as root with its sandbox.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }

  void Start(QProcess& process, const QString& program, const QStringList& arguments = {}) {
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }
  // Reads the process's error stream until it holds `text`.
  static QByteArray WaitForLog(QProcess& process, QByteArray& log, const QByteArray& text) {
    QElapsedTimer waited;
    waited.start();
    while (!log.contains(text) && waited.elapsed() < 30000) {
      process.waitForReadyRead(100);
      log += process.readAllStandardError();
    }
    return log;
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

TEST_F(ProgramStart, HelpAndVersionAnswerWithoutADisplay) {
  // Nothing to show a window on, as over ssh or in a build script.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  struct Case {
    QStringList arguments;
    int exitCode;
    QByteArray out, err;
  } cases[] = {
      {{"--version"}, 0, "roavix " ROAVIX_VERSION "\n", ""},
      {{"--help"}, 0, "Usage: roavix [OPTION...] [FOLDER|FILE...]", ""},
      {{"card", "-h"}, 0, "Usage: roavix", ""},
      {{"--frobnicate"}, 2, "", "roavix: unknown option --frobnicate\n\nUsage: roavix"},
  };
  for (const Case& c : cases) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(TestBinFile("roavix"), c.arguments);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().startsWith(c.out)) << c.arguments.join(' ').toStdString();
    const QByteArray err = process.readAllStandardError();
    EXPECT_TRUE(err.startsWith(c.err)) << c.arguments.join(' ').toStdString() << ": " << err.toStdString();
  }
}

// A named pipe or a sparse terabyte as the user's settings file: the program
// says it ignores the file and starts with the defaults.
TEST_F(ProgramStart, ASettingsFileThatIsNoneLeavesTheDefaults) {
  env.insert("QT_LOGGING_RULES", "roavix.view.debug=true");
  env.insert("SDL_AUDIODRIVER", "dummy");
  for (SpecialFile kind : {SpecialFile::NamedPipe, SpecialFile::SparseTerabyte}) {
    QTemporaryDir config, card;
    ASSERT_TRUE(config.isValid() && card.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath("Roavix"));
    const QString settings = QDir(config.path()).filePath("Roavix/Roavix.conf");
    ASSERT_TRUE(PutSpecialFile(settings, kind));
    env.insert("XDG_CONFIG_HOME", config.path());
    QProcess process;
    Start(process, TestBinFile("roavix"), {card.path()});
    QByteArray log;
    WaitForLog(process, log, "list rows after adding");
    EXPECT_TRUE(log.contains("roavix: ignoring the settings file " + QFile::encodeName(settings))) << log.toStdString();
    EXPECT_TRUE(log.contains("list rows after adding")) << log.toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(10000);
  }
}

TEST_F(ProgramStart, TheFolderOnTheCommandLineIsListedAndASecondStartAddsItsFile) {
  env.insert("QT_LOGGING_RULES", "roavix.frame.debug=true\nroavix.view.debug=true");
  env.insert("SDL_AUDIODRIVER", "dummy");
  // Three of the fixtures in a folder of their own; the fourth comes later.
  QTemporaryDir card;
  for (const char* name : {"0101123000012.mp4", "0101123100012.mp4", "0101123200012.mp4"})
    ASSERT_TRUE(QFile::link(RecordingFixture(name), QDir(card.path()).filePath(name)));
  QProcess first;
  Start(first, TestBinFile("roavix"), {card.path()});
  QByteArray log;
  WaitForLog(first, log, "list rows after adding");
  EXPECT_TRUE(log.contains(QString("list rows after adding %1 : 3").arg(card.path()).toUtf8())) << log.toStdString();

  // A second start, from another folder with a relative path: the first
  // copy adds the file and comes to the front; the second ends with 0.
  QProcess second;
  second.setWorkingDirectory(RecordingFixture(""));
  Start(second, TestBinFile("roavix"), {"20140101_123300.avi"});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  // The window comes up at once; the file is added from the event loop.
  WaitForLog(first, log, "restore and raise requested");
  const QByteArray added =
      QString("list rows after adding %1 : 4").arg(RecordingFixture("20140101_123300.avi")).toUtf8();
  WaitForLog(first, log, added);
  EXPECT_TRUE(log.contains(added)) << log.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  // SIGTERM ends it as closing the window does.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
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
  // The places it looked in, on stderr as well as in the box.
  const QByteArray places = "RoavixRes.rcc is missing (looked in: " + QFile::encodeName(alone.path()) + "/RoavixRes.rcc, ";
  EXPECT_TRUE(log.contains("roavix: " + places)) << log.toStdString();
  // (the log writes the box's line break as \n)
  EXPECT_TRUE(log.contains("fail!!\\n" + places)) << log.toStdString();
  // It ended before any window existed: no copy listens.
  EXPECT_FALSE(QFile::exists(QDir(runtime.path()).filePath(singleInstanceEventName)));
}

}  // namespace
