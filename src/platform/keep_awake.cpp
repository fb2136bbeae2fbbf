#include "platform/keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

KeepAwake::KeepAwake(const QString& programName, const QString& reason, const QDBusConnection& bus,
                     QObject* parent)
    : QObject(parent), bus(bus), programName(programName), reason(reason) {}

KeepAwake::~KeepAwake() {
  wanted = false;
  Release();
}

void KeepAwake::SetOn(bool on) {
  wanted = on;
  if (!on) {
    Release();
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
  if (!wanted) Release();
}

void KeepAwake::Release() {
  if (!cookie) return;
  QDBusMessage unInhibit = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  unInhibit << *cookie;
  cookie.reset();
  // No answer is needed; the bus delivers it even as the program ends.
  bus.send(unInhibit);
}
