#include "tool/incident_map.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "platform/network_state.h"
#include "platform/regular_file.h"
#include "recordings/map/map_tiles.h"

namespace {

constexpr int kTileSize = 256;
constexpr int kMaxZoom = 17;  // as the map panel fits a route
constexpr qint64 kTileFileLimit = 4 * 1024 * 1024;
// The whole map waits at most this long for a server.
constexpr int kServerWaitMs = 15000;

QString TileAddress(const QString& tileTemplate, int z, int x, int y) {
  QString address = tileTemplate;
  address.replace("{z}", QString::number(z)).replace("{x}", QString::number(x)).replace("{y}", QString::number(y));
  return address.replace("{s}", "a").replace("{r}", QString());
}

// Tiles from a folder (regular files of a tile's size only) or a server.
class TileSource {
 public:
  explicit TileSource(const QString& tileTemplate)
      : tileTemplate(tileTemplate), deadline(kServerWaitMs) {}

  QImage Tile(int z, int x, int y) {
    const QUrl url(TileAddress(tileTemplate, z, x, y));
    if (url.isLocalFile()) {
      RegularFile file = RegularFile::Open(url.toLocalFile());
      if (!file.CheckSize(kTileFileLimit)) return {};
      const std::optional<QByteArray> bytes = file.ReadAll(kTileFileLimit);
      return bytes ? QImage::fromData(*bytes) : QImage();
    }
    if ((url.scheme() != "http" && url.scheme() != "https") || deadline.hasExpired() || failed) return {};
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kMapUserAgent);
    request.setTransferTimeout(int(std::max<qint64>(1, deadline.remainingTime())));
    QNetworkReply* reply = network.get(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) image = QImage::fromData(reply->read(kTileFileLimit));
    // A server that does not answer is not asked for the other tiles.
    else failed = reply->error() != QNetworkReply::ContentNotFoundError;
    reply->deleteLater();
    return image;
  }

 private:
  const QString tileTemplate;
  QDeadlineTimer deadline;
  QNetworkAccessManager network;
  bool failed = false;
};

}  // namespace

QPointF WorldPixel(double lat, double lng, int zoom) {
  const double size = double(kTileSize) * (1 << zoom);
  const double phi = std::clamp(lat, -85.0511, 85.0511) * M_PI / 180;
  return {(lng + 180) / 360 * size, (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2 * size};
}

QPointF RouteMap::At(double lat, double lng) const {
  const QPointF p = WorldPixel(lat, lng, zoom);
  return {p.x() - left, p.y() - top};
}

RouteMap LoadRouteMap(const std::vector<std::pair<double, double>>& route, QSize box, int margin,
                      const QString& tileTemplate) {
  RouteMap map;
  if (route.empty() || box.isEmpty()) return map;
  // The highest zoom at which the route fits inside the margins.
  QPointF low, high;
  for (map.zoom = kMaxZoom; map.zoom >= 0; --map.zoom) {
    low = QPointF(1e18, 1e18), high = QPointF(-1e18, -1e18);
    for (const auto& [lat, lng] : route) {
      const QPointF p = WorldPixel(lat, lng, map.zoom);
      low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
      high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    if (high.x() - low.x() <= box.width() - 2 * margin && high.y() - low.y() <= box.height() - 2 * margin) break;
  }
  map.zoom = std::max(map.zoom, 0);
  map.left = (low.x() + high.x()) / 2 - box.width() / 2.0;
  map.top = (low.y() + high.y()) / 2 - box.height() / 2.0;
  if (tileTemplate.isEmpty()) return map;
  TileSource source(tileTemplate);
  const int count = 1 << map.zoom;
  for (int ty = int(std::floor(map.top / kTileSize)); ty * kTileSize < map.top + box.height(); ++ty) {
    if (ty < 0 || ty >= count) continue;
    for (int tx = int(std::floor(map.left / kTileSize)); tx * kTileSize < map.left + box.width(); ++tx) {
      QImage image = source.Tile(map.zoom, ((tx % count) + count) % count, ty);
      if (image.isNull()) continue;
      map.tiles.push_back({image.scaled(kTileSize, kTileSize),
                           QPointF(tx * kTileSize - map.left, ty * kTileSize - map.top)});
    }
  }
  return map;
}

QString SheetTileTemplate() {
  const QString tiles = TileTemplate();
  return TilesAreLocal(tiles) || ComputerOnline() ? tiles : QString();
}
