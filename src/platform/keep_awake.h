#pragma once
// Keeps the desktop's screen saver from starting while a recording is open:
// an inhibition held through org.freedesktop.ScreenSaver on the session bus,
// asked with the program's name and a reason and released when playback
// ends. Without a session bus, or without a screen saver service on it,
// nothing happens and nothing is said. Calls never wait for the bus.
// UI thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;

class KeepAwake : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
  // How long the release at the end of the program waits for the service.
  static constexpr int kExitWaitMs = 500;

  explicit KeepAwake(const QString& programName, const QString& reason,
                     const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  ~KeepAwake() override;  // releases a held inhibition

  // On: ask for the inhibition unless one is held or asked for. Off: release
  // it (or release it as soon as the pending answer brings its cookie).
  void SetOn(bool on);
  bool IsOn() const { return wanted; }
  // The inhibition is held (its cookie is known).
  bool Held() const { return cookie.has_value(); }
  // An Inhibit call awaits its answer.
  bool Asking() const { return asking; }

 private:
  void Answered(QDBusPendingCallWatcher* call);
  void Release(bool beforeExit);

  QDBusConnection bus;
  const QString programName;
  const QString reason;
  bool wanted = false;
  bool asking = false;
  std::optional<std::uint32_t> cookie;
};
