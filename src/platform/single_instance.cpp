#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

const char* const singleInstanceEventName = "roavix7q2m9x4k8d1w5h3t6b0z";

namespace {
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "raised\n";
}  // namespace

SingleInstance::SingleInstance(QString name) : name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath() const {
  // The runtime folder is private to the user; without one, the user id keeps
  // users of one machine apart.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath(name);
  return QDir(QDir::tempPath()).filePath(QString("%1-%2").arg(name).arg(getuid()));
}

bool SingleInstance::AskFirstCopyToRaise(int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kRaiseRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray answer;
  while (!answer.endsWith('\n') && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  return answer == kRaiseAnswer;
}

bool SingleInstance::BecomeFirstCopy(std::function<void()> raise) {
  onRaise = std::move(raise);
  server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  if (server->listen(SocketPath())) return true;
  // A socket left by a copy that died: nobody answered on it, so take it over.
  QLocalServer::removeServer(SocketPath());
  return server->listen(SocketPath());
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QByteArray line = socket->readLine();
      if (line == kRaiseRequest) {
        if (onRaise) onRaise();
        socket->write(kRaiseAnswer);
        socket->flush();
      }
      socket->disconnectFromServer();
    });
  }
}
