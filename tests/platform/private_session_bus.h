#pragma once
// A session bus of the test's own (a dbus-daemon child) and a screen saver
// service on it that records what it was asked.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <functional>

class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
      address = QString::fromUtf8(daemon.readLine()).trimmed();
  }
  ~PrivateSessionBus() {
    for (const QString& name : names) QDBusConnection::disconnectFromBus(name);
    daemon.terminate();
    daemon.waitForFinished(5000);
  }
  bool Running() const { return !address.isEmpty(); }
  // A new connection to the bus under a name of its own.
  QDBusConnection Connect(const QString& name) {
    names << name;
    return QDBusConnection::connectToBus(address, name);
  }

  QString address;

 private:
  QProcess daemon;
  QStringList names;
};

// The service's side of org.freedesktop.ScreenSaver: cookies 1, 2, 3...
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QStringList calls;  // "Inhibit Roavix|reason -> 1", "UnInhibit 1"
  int held = 0;

  bool Register(QDBusConnection& bus) {
    return bus.registerService("org.freedesktop.ScreenSaver") &&
           bus.registerObject("/org/freedesktop/ScreenSaver", this, QDBusConnection::ExportAllSlots);
  }

 public slots:
  uint Inhibit(const QString& program, const QString& reason) {
    calls << QString("Inhibit %1|%2 -> %3").arg(program, reason).arg(++next);
    ++held;
    return next;
  }
  void UnInhibit(uint cookie) {
    calls << QString("UnInhibit %1").arg(cookie);
    --held;
  }

 private:
  uint next = 0;
};

// Runs the event loop until pred holds (at most 5 s).
inline bool ProcessUntil(const std::function<bool()>& pred) {
  QDeadlineTimer deadline(5000);
  while (!pred() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pred();
}
