#pragma once
// Keeps one copy of the viewer per user. The first copy listens on a local
// socket named singleInstanceEventName in a folder only this user can open;
// a later start hands it the paths it was given (the first copy opens them
// and raises its window) and ends without a window of its own.
//
// The first copy answers a request as soon as it is whole and opens its
// paths later, from the event loop, once nothing modal is open: a request
// never waits for a dialog. A later start that gets no answer within
// kAnswerTimeoutMs says so and ends; it removes a socket only when nobody
// listens on it. Both ends check that the other runs as the same user.
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The fixed name shared by every copy of the program.
extern const char* const singleInstanceEventName;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAnswerTimeoutMs = 10000;

  enum class Role {
    First,       // this copy listens: it is the one that runs
    HandedOver,  // a running copy took the paths: this one ends (status 0)
    Alone,       // no private folder for the socket: runs without (Message() says why)
    Failed,      // a copy runs but could not be handed the paths: this one ends (Message())
  };

  // name: the socket's name (singleInstanceEventName in the program; tests
  // use their own).
  explicit SingleInstance(QString name = singleInstanceEventName);
  ~SingleInstance() override;

  // Hands `paths` (absolute, in order; none: only raise) to the running copy,
  // or becomes the first copy when none runs.
  Role Start(const QStringList& paths = {}, int answerTimeoutMs = kAnswerTimeoutMs);
  // Why the role is Alone or Failed.
  QString Message() const { return message; }

  // What the first copy does with requests: onRaise at once when one is
  // whole; onOpen with its paths (when it has any) from the event loop once
  // readyToOpen says so (always, without one), one request at a time, in
  // the order they came. Requests that came before are kept until then.
  void SetHandlers(std::function<void()> onRaise, std::function<void(const QStringList& paths)> onOpen,
                   std::function<bool()> readyToOpen = {});

  // The socket's path: in $XDG_RUNTIME_DIR when that is this user's own
  // folder, else in the folder roavix-UID of the temp folder (made 0700 when
  // missing). Empty when neither is this user's alone (Message() says why).
  QString SocketPath();

 private:
  enum class Asked { NobodyListens, Stale, HandedOver, Failed };
  Asked Ask(const QString& path, const QStringList& paths, int answerTimeoutMs);
  bool Listen(const QString& path);
  void OnNewConnection();
  void OnReadable(QLocalSocket* socket);
  void DeliverPending();

  QString name;
  QString message;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onRaise;
  std::function<void(const QStringList&)> onOpen;
  std::function<bool()> readyToOpen;
  std::deque<QStringList> pending;  // paths of answered requests, not yet opened
  QTimer* deliveryTimer = nullptr;
  bool delivering = false;
};
