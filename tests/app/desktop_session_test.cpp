// The real program on a real X screen (an Xvfb of the test's own) with its
// real message boxes, driven as a user's session drives it: signals while a
// message is open, later starts while the first copy shows a message, and
// what it writes to the terminal by default.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/types.h>

#include "recordings/fixture_paths.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

// Waits up to timeoutMs for `done`, checking every 50 ms.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeoutMs) return false;
    QThread::msleep(50);
  }
  return true;
}

// The process ids below `pid` (the web engine's helpers and theirs).
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t child = entry.toInt(&number);
    if (!number) continue;
    const QByteArray stat = ReadAll(QString("/proc/%1/stat").arg(child));
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1) parents.emplace_back(child, fields[1].toInt());
  }
  std::vector<pid_t> found{pid};
  for (std::size_t i = 0; i < found.size(); ++i)
    for (const auto& [child, parent] : parents)
      if (parent == found[i]) found.push_back(child);
  found.erase(found.begin());
  return found;
}

// Ended: gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
  const QByteArray stat = ReadAll(QString("/proc/%1/stat").arg(pid));
  return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

class DesktopSession : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : {"Xvfb", "xdotool"})
      if (const QString missing = MissingProgram(program); !missing.isEmpty()) setUpProblem = missing;
    if (!setUpProblem.isEmpty()) return;
    // Xvfb picks a free display and writes its number. Without -noreset it
    // starts over each time its last client leaves (an xdotool run), and
    // drops a viewer that is connecting at that moment.
    xvfb = new QProcess;
    xvfb->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"});
    QByteArray number;
    WaitFor(
        [&] {
          xvfb->waitForReadyRead(50);
          number += xvfb->readAllStandardOutput();
          return number.endsWith('\n');
        },
        20000);
    if (number.trimmed().isEmpty()) setUpProblem = "Xvfb did not start: " + xvfb->readAllStandardError();
    display = ":" + QString::fromLatin1(number.trimmed());
  }
  static void TearDownTestSuite() {
    if (xvfb) {
      xvfb->terminate();
      xvfb->waitForFinished(5000);
      delete xvfb;
      xvfb = nullptr;
    }
  }

  void SetUp() override {
    ASSERT_TRUE(setUpProblem.isEmpty()) << setUpProblem.toStdString();
    ASSERT_TRUE(home.isValid());
    for (const char* folder : {"run", "config"}) ASSERT_TRUE(QDir(home.path()).mkpath(folder));
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", QDir(home.path()).filePath("run"));
    env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("QT_LOGGING_RULES", "roavix.view.debug=true");
    env.remove("ROAVIX_DIALOGS");
    // The map panel's browser refuses to start as root with its sandbox.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Two recordings of a card.
    for (const char* name : {"0101123000012.mp4", "0101123100012.mp4"})
      ASSERT_TRUE(QFile::link(RecordingFixture(name), QDir(card.path()).filePath(name)));
  }
  void TearDown() override {
    for (QProcess* process : started) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
      delete process;
    }
  }

  QProcess& Start(const QStringList& arguments) {
    auto* process = new QProcess;
    started.push_back(process);
    process->setProcessEnvironment(env);
    process->start(TestBinFile("roavix"), arguments);
    EXPECT_TRUE(process->waitForStarted(10000));
    return *process;
  }
  // What the process wrote to stderr so far, kept in `log`.
  static const QByteArray& Log(QProcess& process, QByteArray& log) {
    log += process.readAllStandardError();
    return log;
  }
  bool WaitForLog(QProcess& process, QByteArray& log, const QByteArray& text, int timeoutMs = 30000) {
    return WaitFor(
        [&] {
          process.waitForReadyRead(20);
          return Log(process, log).contains(text);
        },
        timeoutMs);
  }
  QByteArray ListedLine(const QString& path, int rows) {
    return QString("list rows after adding %1 : %2").arg(path).arg(rows).toUtf8();
  }

  // The visible windows titled "Roavix": the frame (the skin's size) and the
  // message boxes (small).
  struct Windows {
    std::vector<QString> frames, boxes;
  };
  Windows VisibleWindows() {
    Windows windows;
    QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
    x.insert("DISPLAY", display);
    const ProcessRun search = RunProgram("xdotool", {"search", "--onlyvisible", "--name", "^Roavix$"}, 10000, x);
    for (const QByteArray& id : search.out.split('\n')) {
      if (id.trimmed().isEmpty()) continue;
      const ProcessRun geometry = RunProgram("xdotool", {"getwindowgeometry", "--shell", id}, 10000, x);
      const qsizetype at = geometry.out.indexOf("WIDTH=");
      const int width = at < 0 ? 0 : geometry.out.mid(at + 6, geometry.out.indexOf('\n', at) - at - 6).toInt();
      (width >= 640 ? windows.frames : windows.boxes).push_back(QString::fromLatin1(id.trimmed()));
    }
    return windows;
  }
  std::string Diag(QProcess& viewer) {
    // Without an event loop the process is reaped and its stderr read only here.
    viewer.waitForFinished(100);
    QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
    x.insert("DISPLAY", display);
    const ProcessRun all = RunProgram("xdotool", {"search", "--name", "."}, 10000, x);
    std::string out = "\nstate " + std::to_string(viewer.state());
    if (viewer.state() == QProcess::NotRunning) out += " exit code " + std::to_string(viewer.exitCode());
    out += " windows:";
    for (const QByteArray& id : all.out.split('\n')) {
      if (id.trimmed().isEmpty()) continue;
      out += "\n " + RunProgram("xdotool", {"getwindowname", id}, 10000, x).out.toStdString() +
             RunProgram("xdotool", {"getwindowgeometry", id}, 10000, x).out.toStdString();
    }
    QFile settings(QDir(home.path()).filePath("config/Roavix/Roavix.conf"));
    settings.open(QIODevice::ReadOnly);
    return out + "\nerr: " + viewer.readAllStandardError().toStdString() + "\nconf: " + settings.readAll().toStdString();
  }
  // Presses Enter in the message box: its OK button.
  void DismissBox(const QString& id) {
    QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
    x.insert("DISPLAY", display);
    RunProgram("xdotool", {"windowfocus", "--sync", id}, 10000, x);
    RunProgram("xdotool", {"key", "Return"}, 10000, x);
  }

  static inline QProcess* xvfb = nullptr;
  static inline QString display;
  static inline QString setUpProblem;
  QTemporaryDir home, card;
  QProcessEnvironment env;
  std::vector<QProcess*> started;
};

TEST_F(DesktopSession, ASignalWithAMessageOpenEndsTheViewerAndItsHelpers) {
  struct Case {
    int signal;
    int exitCode;
  } cases[] = {{SIGTERM, 0}, {SIGINT, 130}, {SIGHUP, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    // The card, and one of its recordings again: "already in the list".
    QProcess& viewer = Start({card.path(), QDir(card.path()).filePath("0101123000012.mp4")});
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows().boxes.empty(); }, 30000)) << "no message came up" << Diag(viewer);
    // The map panel's web engine is up by now.
    const std::vector<pid_t> helpers = Descendants(static_cast<pid_t>(viewer.processId()));
    EXPECT_FALSE(helpers.empty());
    QElapsedTimer waited;
    waited.start();
    kill(static_cast<pid_t>(viewer.processId()), c.signal);
    ASSERT_TRUE(viewer.waitForFinished(5000)) << "still running 5 s after the signal";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), c.exitCode);
    EXPECT_TRUE(WaitFor([&] { return std::all_of(helpers.begin(), helpers.end(), Ended); },
                        static_cast<int>(std::max<qint64>(0, 5000 - waited.elapsed()))))
        << "web engine helpers left behind";
    EXPECT_TRUE(VisibleWindows().frames.empty());
  }
}

TEST_F(DesktopSession, StartsWhileTheFirstCopyShowsAMessageLeaveOneWindowAndTheirPathsListed) {
  QProcess& first = Start({card.path()});
  QByteArray log;
  ASSERT_TRUE(WaitForLog(first, log, ListedLine(card.path(), 2))) << log.toStdString();
  // A start with a recording that is listed already: the first copy says
  // so in a message, and the start is answered all the same.
  const QString listed = QDir(card.path()).filePath("0101123000012.mp4");
  QProcess& again = Start({listed});
  ASSERT_TRUE(again.waitForFinished(5000)) << "not answered while the message is open";
  EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
  ASSERT_TRUE(WaitFor([&] { return !VisibleWindows().boxes.empty(); }, 10000)) << "no message came up";

  // Three starts while the message is open; the third names a folder.
  QTemporaryDir other;
  const QString renamed = QDir(other.path()).filePath("0101124500012.mp4");
  ASSERT_TRUE(QFile::link(RecordingFixture("0101123000012.mp4"), renamed));
  const QStringList later = {RecordingFixture("0101123200012.mp4"), RecordingFixture("20140101_123300.avi"),
                             other.path()};
  for (const QString& path : later) {
    QProcess& start = Start({path});
    ASSERT_TRUE(start.waitForFinished(5000)) << path.toStdString();
    EXPECT_EQ(start.exitCode(), 0) << path.toStdString() << ": " << start.readAllStandardError().toStdString();
  }
  Windows windows = VisibleWindows();
  EXPECT_EQ(windows.frames.size(), 1u);
  ASSERT_EQ(windows.boxes.size(), 1u);
  WaitForLog(first, log, "(nothing more)", 500);
  EXPECT_FALSE(log.contains(ListedLine(later[0], 3))) << "opened while the message was open";

  DismissBox(windows.boxes.front());
  for (qsizetype i = 0; i < later.size(); ++i)
    EXPECT_TRUE(WaitForLog(first, log, ListedLine(later[i], static_cast<int>(3 + i)), 20000)) << log.toStdString();
  EXPECT_LT(log.indexOf(ListedLine(later[0], 3)), log.indexOf(ListedLine(later[2], 5)));
  windows = VisibleWindows();
  EXPECT_EQ(windows.frames.size(), 1u);
  EXPECT_TRUE(windows.boxes.empty());
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(5000));
}

TEST_F(DesktopSession, QuietByDefaultAndTalkativeWhenAsked) {
  env.remove("QT_LOGGING_RULES");
  struct Case {
    QStringList options;
    bool debug;
  } cases[] = {{{}, false}, {{"--verbose"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    QProcess& viewer = Start(c.options + QStringList{card.path()});
    ASSERT_TRUE(WaitFor([&] { return !VisibleWindows().frames.empty(); }, 30000))
        << Diag(viewer);
    // Long enough for the map page to load.
    QThread::msleep(3000);
    viewer.terminate();
    ASSERT_TRUE(viewer.waitForFinished(5000));
    const QByteArray err = viewer.readAllStandardError();
    EXPECT_EQ(err.contains("list rows after adding"), c.debug) << err.toStdString();
    // The web engine's report of its graphics set-up, and the browser's own
    // log lines ("[pid:tid:date:ERROR:file.cc(126)] ...").
    if (!c.debug) {
      EXPECT_FALSE(err.contains("GL Type")) << err.toStdString();
      EXPECT_FALSE(err.contains(":ERROR:")) << err.toStdString();
    }
  }
}

}  // namespace
