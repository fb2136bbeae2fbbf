#include "recordings/map/map_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdlib>

QString MapCoordinateText(std::int32_t degrees, std::int32_t micro, char hemisphere) {
  // Widened first, since the least 32-bit value has no positive counterpart in 32 bits.
  const std::int64_t whole = std::llabs(static_cast<long long>(degrees));
  const std::int64_t fraction = std::llabs(static_cast<long long>(micro));
  // With 0 whole degrees only the hemisphere carries the sign: 0, 500000 and 'W' give "-0.500000".
  const bool southOrWest = hemisphere == 'S' || hemisphere == 'W' || degrees < 0;
  const bool negative = southOrWest && (whole != 0 || fraction != 0);
  // The fraction is padded to six digits, so 5 micro-degrees become ".000005"; micro must stay
  // below 1000000 in size.
  return QString::asprintf("%s%lld.%06lld", negative ? "-" : "", static_cast<long long>(whole),
                           static_cast<long long>(fraction));
}

QString LatitudeText(const GpsSample& sample) {
  return MapCoordinateText(sample.latDegrees, sample.latMicro, sample.latHemisphere);
}

QString LongitudeText(const GpsSample& sample) {
  return MapCoordinateText(sample.lngDegrees, sample.lngMicro, sample.lngHemisphere);
}

QString RouteText(const std::vector<GpsSample>& samples) {
  QString text = QStringLiteral("[");
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i > 0) text += QStringLiteral(", ");
    text += QStringLiteral("new google.maps.LatLng(") + LatitudeText(samples[i]) + QStringLiteral(", ") +
            LongitudeText(samples[i]) + QStringLiteral(")");
  }
  return text + QStringLiteral("]");
}

QString MarkerText(const std::vector<GpsSample>& samples) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const GpsSample& s = samples[i];
    if (!s.ValidPosition()) continue;
    const QString lat = LatitudeText(s), lng = LongitudeText(s);
    // The first arg() fills both uses of %1 and %2 in one pass. The description is the sample's
    // index in the whole track, with skipped samples counted.
    return QStringLiteral("[{\"title\": \"%1/%2\",\"lat\": \"%1\",\"lng\": \"%2\",\"desc\": \"%3\"}]")
        .arg(lat, lng)
        .arg(i);
  }
  return QStringLiteral("[]");
}

QString MoveToScript(const GpsSample& sample) {
  return QStringLiteral("javascript:MoveTo(%1, %2);").arg(LatitudeText(sample), LongitudeText(sample));
}

QString DrivePathScript(const QString& routeText, const QString& markerText) {
  return QStringLiteral("javascript:AddDrivePath(%1, %2);").arg(routeText, markerText);
}

QString RouteSpeedsScript(const std::vector<double>& speedsKmh, const QStringList& times) {
  QJsonArray speeds;
  for (double v : speedsKmh) speeds.append(std::isfinite(v) && v >= 0 ? std::round(v * 10) / 10 : -1.0);
  const auto json = [](const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
  };
  return QStringLiteral("javascript:SetRouteSpeeds(%1, %2);").arg(json(speeds), json(QJsonArray::fromStringList(times)));
}

QString SpeedUnitScript(bool mph) {
  return mph ? QStringLiteral("javascript:SetSpeedUnit(\"mph\");") : QStringLiteral("javascript:SetSpeedUnit(\"kmh\");");
}
