/*
 * Turns the tile setting into an address template.
 */
#include "recordings/map/map_tiles.h"


#include "platform/app_settings.h"

QString TileTemplateFor(const QString& setting) {
  QString value = setting.trimmed();
  if (value.isEmpty()) return kDefaultTileUrl;
  if (value.startsWith('/')) value = QStringLiteral("file://") + value;
  if (value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && !value.contains(QLatin1String("{z}"))) {
    while (value.endsWith('/')) value.chop(1);
    value += QStringLiteral("/{z}/{x}/{y}.png");
  }
  return value;
}

QString TileTemplate() {
  return TileTemplateFor(ReadSettingString(QStringLiteral("Settings/Map"), QStringLiteral("tileUrl"), QString()));
}

bool TilesAreLocal(const QString& tileTemplate) {
  return tileTemplate.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}
