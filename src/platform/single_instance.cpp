/*
 * Passes a request from a later copy of the program to the first over a local socket. The asking
 * side writes one request and waits for the answer; the serving side gathers bytes until the
 * request is whole, runs the callbacks, answers and disconnects. Both sides get the address from
 * SocketPath, so name and environment must agree. A copy has to ask before it calls
 * BecomeFirstCopy, which removes a socket that stops it from listening.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>
#include <optional>
#include <unistd.h>

const char* const singleInstanceEventName = "roavix7q2m9x4k8d1w5h3t6b0z";

namespace {
// "raise\n" alone, or "open\n", one percent-encoded path per line and an
// empty line. Requests longer than this are dropped unanswered.
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kOpenRequest = "open\n";
const QByteArray kRaiseAnswer = "raised\n";
constexpr qsizetype kMaxRequestBytes = 4 * 1024 * 1024;

// The paths of a whole open request; nothing while it is incomplete.
std::optional<QStringList> OpenRequestPaths(const QByteArray& request) {
  if (!request.startsWith(kOpenRequest)) return std::nullopt;
  // The search starts at the newline that ends "open", so a request without paths is complete too:
  // in "open\n\n" it starts at 4, finds end = 4, and the body is empty. "open\n/a\n\n" gives end =
  // 7 and the body "/a\n".
  const qsizetype end = request.indexOf("\n\n", kOpenRequest.size() - 1);
  if (end < 0) return std::nullopt;
  QStringList paths;
  const QByteArray body = request.mid(kOpenRequest.size(), end + 1 - kOpenRequest.size());
  for (const QByteArray& line : body.split('\n'))
    if (!line.isEmpty()) paths << QString::fromUtf8(QByteArray::fromPercentEncoding(line));
  return paths;
}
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

bool SingleInstance::AskFirstCopyToRaise(int timeoutMs) const { return AskFirstCopyToOpen({}, timeoutMs); }

bool SingleInstance::AskFirstCopyToOpen(const QStringList& paths, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray request = kRaiseRequest;
  if (!paths.isEmpty()) {
    request = kOpenRequest;
    // Encoding turns a newline inside a path into "%0A", so that a bare newline can only end a
    // line; "/a b" is sent as "/a%20b".
    for (const QString& path : paths) request += path.toUtf8().toPercentEncoding("/") + '\n';
    request += '\n';
  }
  socket.write(request);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The answer may come in pieces. timeoutMs limits each wait by itself, so the whole call can
  // take longer.
  QByteArray answer;
  while (!answer.endsWith('\n') && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  return answer == kRaiseAnswer;
}

bool SingleInstance::BecomeFirstCopy(std::function<void()> raise,
                                     std::function<void(const QStringList&)> open) {
  onRaise = std::move(raise);
  onOpen = std::move(open);
  server = std::make_unique<QLocalServer>();
  // Has to be set before listen to take effect; it restricts the socket to the same user.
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
    // Each connection has its own buffer, which the lambda keeps alive between readyRead signals.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, request] {
      *request += socket->readAll();
      std::optional<QStringList> paths;
      // A part of a request is kept while it can still become a known one: "ra" and "op" wait for
      // more bytes, "rax" ends the connection.
      if (*request == kRaiseRequest) {
        paths = QStringList();
      } else if (request->size() > kMaxRequestBytes ||
                 !(kRaiseRequest.startsWith(*request) || kOpenRequest.startsWith(*request) ||
                   request->startsWith(kOpenRequest))) {
        socket->disconnectFromServer();  // not ours
        return;
      } else {
        paths = OpenRequestPaths(*request);
        if (!paths) return;  // more to come
      }
      // The callbacks run before the answer is written, so the asking copy waits for them; if they
      // outlast its timeout, it takes the request as unanswered.
      if (!paths->isEmpty() && onOpen) onOpen(*paths);
      if (onRaise) onRaise();
      socket->write(kRaiseAnswer);
      socket->flush();
      // Bytes still unsent go out before the socket closes; its disconnected signal then deletes
      // it.
      socket->disconnectFromServer();
    });
  }
}
