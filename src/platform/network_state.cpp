/*
 * Decides in two steps: the setting is read afresh on each call, and Qt's reachability is asked
 * only when the setting forces neither answer.
 */
#include "platform/network_state.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include "platform/app_settings.h"

NetworkMode NetworkModeFromText(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("online")) return NetworkMode::Online;
  if (t == QLatin1String("offline")) return NetworkMode::Offline;
  return NetworkMode::Auto;
}

NetworkMode ReadNetworkMode() {
  return NetworkModeFromText(ReadSettingString(QStringLiteral("Settings/Map"), QStringLiteral("network"),
                                               QStringLiteral("auto")));
}

bool ComputerOnline() {
  switch (ReadNetworkMode()) {
    case NetworkMode::Online: return true;
    case NetworkMode::Offline: return false;
    case NetworkMode::Auto: break;
  }
  // The backend is loaded at most once. The attempt is not used up before the application object
  // exists, and a failed one is not repeated.
  static bool tried = false;
  if (!tried && QCoreApplication::instance()) {
    tried = true;
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
  }
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (!info) return true;
  // Only Disconnected means offline; an unknown or merely local reachability counts as online.
  return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}
