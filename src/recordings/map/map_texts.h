#pragma once
// The texts that pass from the program to the map page: coordinates with six
// decimals, the route, the start marker and the scripts that carry them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "recordings/recording_types.h"

inline const QString kShowNoticeScript = QStringLiteral("javascript:ShowNotice(true);");
inline const QString kHideNoticeScript = QStringLiteral("javascript:ShowNotice(false);");
// The one-line notice over the map while the computer is offline.
inline const QString kShowOfflineScript = QStringLiteral("javascript:ShowOffline(true);");
inline const QString kHideOfflineScript = QStringLiteral("javascript:ShowOffline(false);");

// "-48.117300": the signed value with exactly six decimals. Negative when the
// whole degrees are negative or the hemisphere is 'S' or 'W', and the value is
// not zero.
QString MapCoordinateText(std::int32_t degrees, std::int32_t micro, char hemisphere);
QString LatitudeText(const GpsSample& sample);
QString LongitudeText(const GpsSample& sample);

// "[new google.maps.LatLng(lat, lng), ...]" over every sample, valid or not.
QString RouteText(const std::vector<GpsSample>& samples);

// "[{...}]" for the first valid position, "[]" when there is none.
QString MarkerText(const std::vector<GpsSample>& samples);

// "javascript:MoveTo(lat, lng);"
QString MoveToScript(const GpsSample& sample);
// "javascript:AddDrivePath(route, marker);"
QString DrivePathScript(const QString& routeText, const QString& markerText);

// "javascript:SetRouteSpeeds([km/h, ...], ["time", ...]);": each sample's
// speed in km/h with one decimal (-1 when unknown or not a number) and its
// time text, as JSON so that no text can become script.
QString RouteSpeedsScript(const std::vector<double>& speedsKmh, const QStringList& times);
// "javascript:SetSpeedUnit("kmh");" or "mph".
QString SpeedUnitScript(bool mph);
