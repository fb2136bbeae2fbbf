#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/instance_request.h"

const char* const singleInstanceEventName = "roavix7q2m9x4k8d1w5h3t6b0z";

namespace {

// How often the first copy looks whether it may open what it was handed.
constexpr int kDeliveryPollMs = 50;

// Empty when `folder` is a real folder (not a link) of this user that no
// one else may write to; else what is wrong with it.
QString FolderProblem(const QString& folder) {
  struct stat info {};
  if (lstat(QFile::encodeName(folder).constData(), &info) != 0)
    return QString("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
  if (!S_ISDIR(info.st_mode)) return QString("%1 is not a folder").arg(folder);
  if (info.st_uid != getuid()) return QString("%1 belongs to another user").arg(folder);
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return QString("%1 may be written by other users").arg(folder);
  return {};
}

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return descriptor >= 0 &&
         getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == getuid();
}

// Held while a start decides whether it is the first copy, so that two
// starts at the same moment never both listen or remove each other's socket.
class StartLock {
 public:
  explicit StartLock(const QString& path)
      : fd(open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd >= 0) {
      while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~StartLock() {
    if (fd >= 0) close(fd);  // releases the lock
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

 private:
  const int fd;
};

}  // namespace

SingleInstance::SingleInstance(QString name) : name(std::move(name)) {
  deliveryTimer = new QTimer(this);
  deliveryTimer->setInterval(kDeliveryPollMs);
  connect(deliveryTimer, &QTimer::timeout, this, &SingleInstance::DeliverPending);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  QString runtimeProblem = "XDG_RUNTIME_DIR is not set";
  if (!runtime.isEmpty()) {
    runtimeProblem = FolderProblem(runtime);
    if (runtimeProblem.isEmpty()) return QDir(runtime).filePath(name);
  }
  // A folder of our own in the temp folder, where anybody may create names.
  const QString own = QDir(QDir::tempPath()).filePath(QString("roavix-%1").arg(getuid()));
  const QByteArray ownName = QFile::encodeName(own);
  if (mkdir(ownName.constData(), 0700) != 0 && errno != EEXIST) {
    message = QString("no private folder for the single-instance socket (%1; %2: %3)")
                  .arg(runtimeProblem, own, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  if (const QString problem = FolderProblem(own); !problem.isEmpty()) {
    message = QString("no private folder for the single-instance socket (%1; %2)").arg(runtimeProblem, problem);
    return {};
  }
  // Ours and written by nobody else: only we may look into it, too.
  chmod(ownName.constData(), 0700);
  return QDir(own).filePath(name);
}

SingleInstance::Role SingleInstance::Start(const QStringList& paths, int answerTimeoutMs) {
  const QString path = SocketPath();
  if (path.isEmpty()) return Role::Alone;
  StartLock lock(path + ".lock");
  switch (Ask(path, paths, answerTimeoutMs)) {
    case Asked::HandedOver:
      return Role::HandedOver;
    case Asked::Failed:
      return Role::Failed;
    case Asked::Stale:
      // A copy that ended without closing its socket (killed): nobody
      // listens on it, so it is safe to replace.
      QLocalServer::removeServer(path);
      break;
    case Asked::NobodyListens:
      break;
  }
  return Listen(path) ? Role::First : Role::Alone;
}

SingleInstance::Asked SingleInstance::Ask(const QString& path, const QStringList& paths, int answerTimeoutMs) {
  QLocalSocket socket;
  const QDeadlineTimer deadline(answerTimeoutMs);
  socket.connectToServer(path);
  if (!socket.waitForConnected(answerTimeoutMs)) {
    switch (socket.error()) {
      case QLocalSocket::ServerNotFoundError:
        return Asked::NobodyListens;
      case QLocalSocket::ConnectionRefusedError:
        return Asked::Stale;
      default:
        message = QString("the running copy cannot be reached on %1: %2").arg(path, socket.errorString());
        return Asked::Failed;
    }
  }
  if (!PeerIsThisUser(socket.socketDescriptor())) {
    message = QString("%1 is answered by another user: nothing was handed over").arg(path);
    return Asked::Failed;
  }
  socket.write(EncodeInstanceRequest(paths));
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
  }
  QByteArray answer;
  while (!answer.endsWith('\n') && answer.size() < kInstanceRaisedAnswer.size() &&
         socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
    answer += socket.readAll();
  answer += socket.readAll();
  if (answer == kInstanceRaisedAnswer) return Asked::HandedOver;
  message = QString("the running copy did not answer within %1 s (socket %2)").arg(answerTimeoutMs / 1000.0).arg(path);
  return Asked::Failed;
}

bool SingleInstance::Listen(const QString& path) {
  server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  if (server->listen(path)) return true;
  message = QString("cannot listen on %1: %2").arg(path, server->errorString());
  server.reset();
  return false;
}

void SingleInstance::SetHandlers(std::function<void()> raise, std::function<void(const QStringList&)> open,
                                 std::function<bool()> ready) {
  onRaise = std::move(raise);
  onOpen = std::move(open);
  readyToOpen = std::move(ready);
  if (!pending.empty()) deliveryTimer->start();
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // A request that is not whole in time is dropped.
    QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
  }
}

void SingleInstance::OnReadable(QLocalSocket* socket) {
  // The bytes so far live on the socket until its request is whole.
  QByteArray received = socket->property("received").toByteArray() + socket->readAll();
  const InstanceRequest request = ParseInstanceRequest(received);
  switch (request.kind) {
    case InstanceRequest::Kind::Incomplete:
      socket->setProperty("received", received);
      return;
    case InstanceRequest::Kind::Invalid:
      socket->abort();
      socket->deleteLater();
      return;
    case InstanceRequest::Kind::Whole:
      break;
  }
  // Answered at once: what the paths bring (a message, a question) must
  // not keep the other start waiting.
  socket->setProperty("received", QByteArray());
  socket->write(kInstanceRaisedAnswer);
  socket->flush();
  socket->disconnectFromServer();
  if (!request.paths.isEmpty()) {
    pending.push_back(request.paths);
    deliveryTimer->start();
  }
  if (onRaise) onRaise();
}

void SingleInstance::DeliverPending() {
  if (delivering || !onOpen) return;
  if (pending.empty()) {
    deliveryTimer->stop();
    return;
  }
  if (readyToOpen && !readyToOpen()) return;  // again at the next tick
  delivering = true;
  const QStringList paths = std::move(pending.front());
  pending.pop_front();
  onOpen(paths);
  delivering = false;
  if (pending.empty()) deliveryTimer->stop();
}
