#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Role = SingleInstance::Role;

TEST(SingleInstance, TheNameIs26LowerCaseLettersAndDigits) {
  const QString name = singleInstanceEventName;
  EXPECT_EQ(name.size(), 26);
  for (QChar c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << int(c.unicode());
}

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  }

  // A later start, from another thread while this one runs its event loop
  // (the first copy's side).
  static Role StartLater(const QString& name, const QStringList& paths, int timeoutMs = 3000,
                         QString* message = nullptr) {
    auto later = std::async(std::launch::async, [=] {
      SingleInstance second(name);
      const Role role = second.Start(paths, timeoutMs);
      return std::make_pair(role, second.Message());
    });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto [role, text] = later.get();
    if (message) *message = text;
    return role;
  }
  static void RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, TheFirstStartListensInTheRuntimeFolder) {
  SingleInstance first("roavixtestfirst");
  EXPECT_EQ(first.Start(), Role::First) << first.Message().toStdString();
  EXPECT_EQ(first.SocketPath(), QDir(runtime.path()).filePath("roavixtestfirst"));
  EXPECT_TRUE(QFileInfo(first.SocketPath()).exists());
}

TEST_F(SingleInstanceTest, LaterStartsAreAnsweredAtOnceAndTheirPathsOpenedInOrderWhenReady) {
  SingleInstance first("roavixtestpaths");
  ASSERT_EQ(first.Start(), Role::First);
  int raised = 0;
  bool ready = false;
  std::vector<QStringList> opened;
  first.SetHandlers([&] { ++raised; }, [&](const QStringList& paths) { opened.push_back(paths); },
                    [&] { return ready; });
  // Names with spaces, a line break and non-ASCII letters arrive unchanged.
  const std::vector<QStringList> starts = {
      {"/media/card/DCIM", "/tmp/a b/0101123000012.mp4"},
      {"/tmp/line\nbreak.avi"},
      {},  // only raises
      {QString::fromUtf8("/home/\xe5\xa4\xaa\xe9\x83\x8e/x.mp4")},
  };
  // While the first copy is busy (a message open), every start is answered
  // and raises the window; nothing is opened yet.
  for (const QStringList& paths : starts) EXPECT_EQ(StartLater("roavixtestpaths", paths), Role::HandedOver);
  EXPECT_EQ(raised, 4);
  RunLoopUntil([] { return false; }, 200);
  EXPECT_TRUE(opened.empty());
  ready = true;
  RunLoopUntil([&] { return opened.size() == 3; });
  EXPECT_EQ(opened, (std::vector<QStringList>{starts[0], starts[1], starts[3]}));
}

TEST_F(SingleInstanceTest, ASocketNobodyListensOnIsTakenOver) {
  struct Case {
    const char* name;
    bool realSocket;  // a socket a killed copy left, or a plain file
  } cases[] = {{"roavixteststalesocket", true}, {"roavixteststalefile", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SingleInstance next(c.name);
    const QByteArray path = QFile::encodeName(next.SocketPath());
    if (c.realSocket) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      close(fd);  // the file stays, nobody listens
    } else {
      QFile stale(QFile::decodeName(path));
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(next.Start({}, 500), Role::First) << next.Message().toStdString();
    EXPECT_EQ(StartLater(c.name, {}), Role::HandedOver);
  }
}

TEST_F(SingleInstanceTest, ALiveCopyThatDoesNotAnswerKeepsItsSocket) {
  // A copy that listens but is stuck: the kernel takes the connection, no
  // answer comes.
  const QString path = QDir(runtime.path()).filePath("roavixteststuck");
  QLocalServer stuck;
  ASSERT_TRUE(stuck.listen(path));
  QElapsedTimer waited;
  waited.start();
  SingleInstance later("roavixteststuck");
  EXPECT_EQ(later.Start({"/tmp/x.mp4"}, 700), Role::Failed);
  EXPECT_GE(waited.elapsed(), 600);
  EXPECT_TRUE(later.Message().contains("did not answer")) << later.Message().toStdString();
  // Its socket is still the live copy's.
  EXPECT_TRUE(stuck.isListening());
  QLocalSocket probe;
  probe.connectToServer(path);
  EXPECT_TRUE(probe.waitForConnected(1000));
}

TEST_F(SingleInstanceTest, TheSocketFolderIsThisUsersAlone) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  const QString own = QDir(temp.path()).filePath(QString("roavix-%1").arg(getuid()));
  struct Case {
    const char* name;
    std::function<void()> prepare;  // the folders before the start
    bool inRuntime;                 // the socket goes into XDG_RUNTIME_DIR
    bool refused;                   // no socket at all
  } cases[] = {
      {"a private runtime folder", [] {}, true, false},
      {"a runtime folder others may write: our own folder, made 0700",
       [&] { chmod(QFile::encodeName(runtime.path()).constData(), 0777); }, false, false},
      {"no runtime folder", [] { qunsetenv("XDG_RUNTIME_DIR"); }, false, false},
      {"our own folder writable by others",
       [&] {
         qunsetenv("XDG_RUNTIME_DIR");
         mkdir(QFile::encodeName(own).constData(), 0700);
         chmod(QFile::encodeName(own).constData(), 0777);
       },
       false, true},
      {"our own folder a link to another",
       [&] {
         qunsetenv("XDG_RUNTIME_DIR");
         QFile::link(runtime.path(), own);
       },
       false, true},
      {"our own folder owned by another user",
       [&] {
         qunsetenv("XDG_RUNTIME_DIR");
         mkdir(QFile::encodeName(own).constData(), 0700);
         if (chown(QFile::encodeName(own).constData(), 65534, 65534) != 0) return;
       },
       false, getuid() == 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    QFile::remove(own);
    QDir(own).removeRecursively();
    c.prepare();
    SingleInstance instance("roavixtestfolder");
    const QString path = instance.SocketPath();
    if (c.refused) {
      EXPECT_TRUE(path.isEmpty()) << path.toStdString();
      EXPECT_FALSE(instance.Message().isEmpty());
      EXPECT_EQ(instance.Start(), Role::Alone);
      continue;
    }
    EXPECT_EQ(path, QDir(c.inRuntime ? runtime.path() : own).filePath("roavixtestfolder"));
    if (!c.inRuntime) {
      struct stat info {};
      ASSERT_EQ(lstat(QFile::encodeName(own).constData(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
  }
  chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  qputenv("TMPDIR", savedTmp);
}

// Another user on the machine: a child process that drops to "nobody".
// Only root can be two users at once; elsewhere these cases are skipped.
class OtherUserTest : public SingleInstanceTest {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    SingleInstanceTest::SetUp();
  }
  static constexpr uid_t kNobody = 65534;
};

TEST_F(OtherUserTest, AStartByAnotherUserIsNotAnswered) {
  SingleInstance first("roavixtestpeer");
  ASSERT_EQ(first.Start(), Role::First);
  int raised = 0;
  QStringList opened;
  first.SetHandlers([&] { ++raised; }, [&](const QStringList& paths) { opened = paths; });
  // Open to anybody, as a careless folder would be: the peer check is what is left.
  const QByteArray path = QFile::encodeName(first.SocketPath());
  chmod(QFile::encodeName(runtime.path()).constData(), 0777);
  chmod(path.constData(), 0777);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other user's start: answered means a failure (exit 1).
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
    // The first copy may hang up on the stranger before the request is
    // written: the write then fails with EPIPE, which is not an answer either.
    std::signal(SIGPIPE, SIG_IGN);
    const char request[] = "open\n/tmp/other.mp4\n\n";
    if (write(fd, request, sizeof request - 1) < 0) _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 2);
    char answer[16] = {};
    _exit(read(fd, answer, sizeof answer) > 0 ? 1 : 0);
  }
  int status = 0;
  RunLoopUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  chmod(QFile::encodeName(runtime.path()).constData(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect or write, 3: could not change user";
  RunLoopUntil([] { return false; }, 200);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OtherUserTest, ASocketAnsweredByAnotherUserGetsNoPaths) {
  // Another user's program listens on our socket's name and answers as a
  // first copy would.
  const QString path = QDir(runtime.path()).filePath("roavixtestimpostor");
  const QByteArray name = QFile::encodeName(path);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
    // The listener's user is what a connecting peer sees.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0 || listen(fd, 4) != 0) _exit(3);
    if (write(ready[1], "x", 1) != 1) _exit(2);
    const int peer = accept(fd, nullptr, nullptr);
    char request[4096];
    const ssize_t got = read(peer, request, sizeof request);
    if (write(peer, "raised\n", 7) != 7) _exit(2);
    // Paths received: exit 1.
    _exit(got > 6 ? 1 : 0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  SingleInstance later("roavixtestimpostor");
  EXPECT_EQ(later.Start({"/home/u/private.mp4"}, 2000), Role::Failed);
  EXPECT_TRUE(later.Message().contains("another user")) << later.Message().toStdString();
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the impostor got the paths";
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
