#pragma once
// Keeps one copy of the viewer per user. The first copy listens on a local
// socket named singleInstanceEventName; a second copy asks it to restore and
// raise its window (and to open the paths it was started with) and then ends
// without a window of its own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

// The fixed name shared by every copy of the program.
extern const char* const singleInstanceEventName;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // name: the socket's name (singleInstanceEventName in the program; tests
  // use their own).
  explicit SingleInstance(QString name = singleInstanceEventName);
  ~SingleInstance() override;

  // Asks a running first copy to raise its window. True when one answered:
  // then this copy must end.
  bool AskFirstCopyToRaise(int timeoutMs = 2000) const;
  // The same, handing over paths to open (absolute paths, in order).
  bool AskFirstCopyToOpen(const QStringList& paths, int timeoutMs = 2000) const;

  // Becomes the first copy: from now on each request calls onOpen with the
  // paths handed over (when there are any), then onRaise, on this object's
  // thread. False when listening failed (the program still runs).
  bool BecomeFirstCopy(std::function<void()> onRaise,
                       std::function<void(const QStringList& paths)> onOpen = {});

  // The socket path the name maps to (per user).
  QString SocketPath() const;

 private:
  void OnNewConnection();

  QString name;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> onRaise;
  std::function<void(const QStringList&)> onOpen;
};
