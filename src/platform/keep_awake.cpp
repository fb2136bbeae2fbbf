#include "platform/keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

KeepAwake::KeepAwake(const QString& programName, const QString& reason, const QDBusConnection& bus,
                     QObject* parent)
    : QObject(parent), bus(bus), programName(programName), reason(reason) {}

KeepAwake::~KeepAwake() {
  wanted = false;
  Release(true);
}

void KeepAwake::SetOn(bool on) {
  wanted = on;
  if (!on) {
    Release(false);
    return;
  }
  if (cookie || asking || !bus.isConnected()) return;
  QDBusMessage inhibit = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  inhibit << programName << reason;
  asking = true;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &KeepAwake::Answered);
}

void KeepAwake::Answered(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  asking = false;
  const QDBusPendingReply<std::uint32_t> reply = *call;
  // No screen saver service (or it refused): playback goes on without.
  if (reply.isError()) return;
  cookie = reply.value();
  if (!wanted) Release(false);
}

void KeepAwake::Release(bool beforeExit) {
  if (!cookie) return;
  QDBusMessage unInhibit = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  unInhibit << *cookie;
  cookie.reset();
  // No answer is needed while the program runs. At its end the call waits
  // (briefly) so that the message has left before the connection closes.
  if (beforeExit) bus.call(unInhibit, QDBus::Block, kExitWaitMs);
  else bus.send(unInhibit);
}
