#pragma once
// Where the map's tiles come from: the setting Settings/Map/tileUrl, an
// address template with {z}, {x} and {y} (OpenStreetMap's standard tiles when
// unset), or a folder of tiles on disk (z/x/y.png below it).
#include <QString>

inline const QString kDefaultTileUrl = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
inline const QString kMapAttribution = QStringLiteral("\u00a9 OpenStreetMap contributors");
// Sent with every request the map makes, as the tile servers' usage policy asks.
inline const QString kMapUserAgent = QStringLiteral("Roavix/1.0 (dash camera recording viewer)");

// The template the page uses for a setting's value: empty gives the default;
// a folder path or a file:// address without {z} gives "file:///folder/{z}/{x}/{y}.png";
// a plain path with {z} becomes a file:// address.
QString TileTemplateFor(const QString& setting);
QString TileTemplate();  // from the setting

// True when the tiles are files on this computer (the network state does not
// matter then).
bool TilesAreLocal(const QString& tileTemplate);
