// make_tiles: a small set of map tiles around the demo drive, so that the map
// shows the route over something on a machine without network. The tiles
// are drawn, not taken from any map: a town of streets, blocks, parks and a
// river, with the drive's own road, in the z/x/y.png layout of web maps.
//
//   make_tiles OUT_DIR [--zooms 12-16] [--seconds 150] [--margin 1200]
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gps_drive.h"

namespace {

// Tile edge in pixels. A world pixel divided by this gives the tile index, so the layout on disk
// and the drawing both depend on it.
constexpr int kTile = 256;
constexpr double kPi = 3.14159265358979323846;
// One flat scale for latitude, used in both directions, so Town::At and Town::Metres stay inverses
// of each other.
constexpr double kMetresPerDegree = 111320.0;
constexpr double kAvenueSpacing = 400;  // metres between main streets
constexpr double kStreetSpacing = 100;  // metres between side streets

struct LatLon {
  double lat, lon;
};

// Web Mercator: world pixel of a point at zoom z.
QPointF WorldPixel(LatLon p, int z) {
  // Width of the whole world in pixels, doubling with each zoom: at z = 12 it is 256 * 4096 =
  // 1048576.
  const double scale = kTile * std::ldexp(1.0, z);
  const double phi = p.lat * kPi / 180;
  // y grows southward, and latitude 0 lands at half the scale. The formula diverges at the poles,
  // so it needs latitudes short of 90 degrees.
  return {(p.lon + 180) / 360 * scale, (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / kPi) / 2 * scale};
}

// Inverse of WorldPixel at the same zoom.
LatLon FromWorldPixel(QPointF w, int z) {
  const double scale = kTile * std::ldexp(1.0, z);
  const double lon = w.x() / scale * 360 - 180;
  const double lat = std::atan(std::sinh(kPi * (1 - 2 * w.y() / scale))) * 180 / kPi;
  return {lat, lon};
}

// The town is laid out in metres east and north of the drive's start.
struct Town {
  LatLon origin;
  // Taken at the origin's latitude and used for the whole town. At and Metres both depend on it,
  // so set it and origin before calling either.
  double metresPerLon;
  // North is positive here, so top() is the southern edge and bottom() the northern one, the
  // reverse of pixel rectangles.
  QRectF area;                  // metres: west, south, width, height
  std::vector<LatLon> drive;    // the drive, one point per second

  LatLon At(double east, double north) const {
    return {origin.lat + north / kMetresPerDegree, origin.lon + east / metresPerLon};
  }
  QPointF Metres(LatLon p) const {
    return {(p.lon - origin.lon) * metresPerLon, (p.lat - origin.lat) * kMetresPerDegree};
  }
};

// Depends only on the block's indices, so tiles sharing a block at their border draw the same park
// or houses. Negative indices wrap to unsigned values.
std::uint32_t Hash(int a, int b) {
  std::uint32_t h = std::uint32_t(a) * 73856093u ^ std::uint32_t(b) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// The river: a band winding from west to east south of the start.
double RiverNorth(double east) { return -650 + 180 * std::sin(east / 700) + 60 * std::sin(east / 230); }

class TilePainter {
 public:
  // Keeps a reference to the town, which must outlive the painter.
  TilePainter(const Town& town, int z, int x, int y) : town(town), z(z), x(x), y(y) {}

  QImage Draw() {
    QImage image(kTile, kTile, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the painter takes world pixels, so every helper can pass WorldPixel results
    // directly and neighbouring tiles line up.
    p.translate(-x * kTile, -y * kTile);
    // Widened by one side street so that street ends and roads centred just outside the tile are
    // cut by the image edge instead of stopping inside it.
    const QRectF m = TileMetres().adjusted(-kStreetSpacing, -kStreetSpacing, kStreetSpacing, kStreetSpacing);
    DrawBlocks(p, m);
    if (z >= 15) DrawStreets(p, m, kStreetSpacing, 7, QColor(255, 255, 255), QColor(205, 200, 195));
    // Painted after the side streets, which therefore break off at the water, and before the main
    // streets, which must cover it.
    DrawRiver(p, m);
    // Main streets cross the river on bridges; far out only every third one.
    const double avenues = z >= 14 ? kAvenueSpacing : 3 * kAvenueSpacing;
    DrawStreets(p, m, avenues, 14, QColor(247, 250, 191), QColor(190, 185, 140));
    DrawDriveRoad(p);
    return image;
  }

 private:
  QPointF Px(double east, double north) const { return WorldPixel(town.At(east, north), z); }
  // Measured eastward from the origin. On the equator at z = 16 it is about 0.42, which makes a 7
  // metre street about 2.9 pixels wide.
  double PxPerMetre() const { return Px(1000, 0).x() / 1000.0 - Px(0, 0).x() / 1000.0; }

  QRectF TileMetres() const {
    // The south-west corner: pixel y grows southward, so the tile's lower edge is y + 1.
    const QPointF a = town.Metres(FromWorldPixel(QPointF(x * kTile, (y + 1) * kTile), z));
    const QPointF b = town.Metres(FromWorldPixel(QPointF((x + 1) * kTile, y * kTile), z));
    return QRectF(a, b).normalized();
  }

  void DrawBlocks(QPainter& p, const QRectF& m) {
    const double s = kStreetSpacing;
    p.setPen(Qt::NoPen);
    // floor and ceil take in partly covered blocks, also west of the start: a left edge of -130
    // gives -1.3 and starts at block -2.
    for (int i = int(std::floor(m.left() / s)); i <= int(std::ceil(m.right() / s)); ++i)
      for (int j = int(std::floor(m.top() / s)); j <= int(std::ceil(m.bottom() / s)); ++j) {
        const std::uint32_t h = Hash(i, j);
        // The northern edge, j + 1, comes first because it has the smaller pixel y.
        const QRectF block(Px(i * s, (j + 1) * s), Px((i + 1) * s, j * s));
        // About one block in eleven is a park, and it gets no houses.
        if (h % 11 == 0) {
          p.setBrush(QColor(200, 250, 204));  // park
          p.drawRect(block);
          continue;
        }
        p.setBrush(QColor(224, 223, 223));  // built-up land
        p.drawRect(block);
        if (z < 16) continue;
        p.setBrush(QColor(217, 208, 201));  // houses
        for (int k = 0; k < 4; ++k) {
          // Each house reads its own bits of the hash: u runs from 0 to 1 and w from 0.22 to 0.52.
          const double u = (h >> (k * 4) & 15) / 15.0, w = 0.22 + 0.1 * ((h >> (k * 3 + 16)) & 3);
          // Houses start 12 or 52 metres into the block and are at most 37.2 wide and 30 deep. The
          // first ends by 49.2 and the second by 89.2, so they neither overlap nor leave the 100
          // metre block.
          const double bx = i * s + 12 + (k % 2) * 40, by = j * s + 12 + (k / 2) * 40;
          p.drawRect(QRectF(Px(bx, by + 20 + 10 * u), Px(bx + 60 * w + 6, by)));
        }
      }
  }

  void DrawRiver(QPainter& p, const QRectF& m) {
    QPainterPath north, band;
    bool first = true;
    // Follows the north bank eastward; the next loop returns along the south bank, closing a band
    // 90 metres across from north to south. The extra 100 metres keep its ends out of the tile.
    for (double e = m.left() - 100; e <= m.right() + 100; e += 20) {
      const QPointF a = Px(e, RiverNorth(e) + 45);
      if (first) band.moveTo(a); else band.lineTo(a);
      first = false;
    }
    for (double e = m.right() + 100; e >= m.left() - 100; e -= 20) band.lineTo(Px(e, RiverNorth(e) - 45));
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 211, 223));
    p.drawPath(band);
  }

  void Road(QPainter& p, const QPolygonF& line, double metres, QColor fill, QColor casing) {
    // Never thinner than one pixel, so roads remain visible at low zooms.
    const double w = std::max(1.0, metres * PxPerMetre());
    p.setBrush(Qt::NoBrush);
    // The casing is two pixels wider and goes down first, leaving a one pixel edge on each side of
    // the fill.
    p.setPen(QPen(casing, w + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
    p.setPen(QPen(fill, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
  }

  void DrawStreets(QPainter& p, const QRectF& m, double spacing, double width, QColor fill, QColor casing) {
    // Streets lie on multiples of the spacing from the drive's start, not from the tile, so they
    // continue across tiles and main streets fall on side street lines.
    for (int i = int(std::floor(m.left() / spacing)); i <= int(std::ceil(m.right() / spacing)); ++i)
      Road(p, QPolygonF({Px(i * spacing, m.top()), Px(i * spacing, m.bottom())}), width, fill, casing);
    for (int j = int(std::floor(m.top() / spacing)); j <= int(std::ceil(m.bottom() / spacing)); ++j)
      Road(p, QPolygonF({Px(m.left(), j * spacing), Px(m.right(), j * spacing)}), width, fill, casing);
  }

  void DrawDriveRoad(QPainter& p) {
    QPolygonF line;
    // The whole drive is passed for every tile; the image edge cuts off what lies outside.
    for (const LatLon& q : town.drive) line << WorldPixel(q, z);
    Road(p, line, 12, QColor(252, 214, 164), QColor(200, 150, 100));
  }

  const Town& town;
  const int z, x, y;
};

int Fail(const QString& message) {
  QTextStream(stderr) << "make_tiles: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed.
  // Offscreen lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser cli;
  cli.setApplicationDescription("Draws map tiles (OUT_DIR/z/x/y.png) around the demo drive.");
  cli.addHelpOption();
  const QCommandLineOption zooms("zooms", "zoom levels FIRST-LAST (default 12-16)", "range", "12-16");
  const QCommandLineOption seconds("seconds", "seconds of the drive to cover (default 150)", "n", "150");
  const QCommandLineOption margin("margin", "metres of town around the drive (default 1200)", "m", "1200");
  cli.addOptions({zooms, seconds, margin});
  cli.addPositionalArgument("OUT_DIR", "folder for the tiles");
  cli.process(app);
  if (cli.positionalArguments().size() != 1) return Fail("give one output folder");
  const QStringList range = cli.value(zooms).split('-');
  bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
  // value() yields an empty string for a missing part, so "12" alone fails the conversion and is
  // rejected below.
  const int zFirst = range.value(0).toInt(&ok1), zLast = range.value(1).toInt(&ok2);
  const int driveSeconds = cli.value(seconds).toInt(&ok3);
  const double margins = cli.value(margin).toDouble(&ok4);
  if (range.size() != 2 || !ok1 || !ok2 || zFirst < 0 || zLast > 19 || zFirst > zLast)
    return Fail("--zooms must be FIRST-LAST within 0-19");
  if (!ok3 || driveSeconds < 1 || driveSeconds > 3600) return Fail("--seconds must be 1 to 3600");
  if (!ok4 || margins < 0 || margins > 5000) return Fail("--margin must be 0 to 5000 metres");

  DriveOptions drive;  // the demo drive: the camera writer's default start
  Town town;
  town.origin = {drive.originLat, drive.originLon};
  town.metresPerLon = kMetresPerDegree * std::cos(drive.originLat * kPi / 180);
  QRectF extent;
  // Both ends count: 150 seconds give 151 points.
  for (int s = 0; s <= driveSeconds; ++s) {
    const DrivePoint d = DriveAt(drive, s);
    town.drive.push_back({d.lat, d.lon});
    const QPointF m = town.Metres(town.drive.back());
    // Each point becomes a 1 metre square because united() ignores null rectangles, and a non-null
    // extent also marks that the first point is in.
    extent = extent.isNull() ? QRectF(m, QSizeF(1, 1)) : extent.united(QRectF(m, QSizeF(1, 1)));
  }
  town.area = extent.adjusted(-margins, -margins, margins, margins);

  const QDir out(cli.positionalArguments().first());
  int written = 0;
  for (int z = zFirst; z <= zLast; ++z) {
    // bottom() is the northern edge, so this corner has the smallest pixel x and y.
    const QPointF nw = WorldPixel(town.At(town.area.left(), town.area.bottom()), z);
    const QPointF se = WorldPixel(town.At(town.area.right(), town.area.top()), z);
    // Integer division turns pixels into tile indices, both ends included: pixels 1000 to 1300
    // cover tiles 3 to 5.
    for (int x = int(nw.x()) / kTile; x <= int(se.x()) / kTile; ++x) {
      // Creates missing parents too, and succeeds if the folder already exists.
      if (!out.mkpath(QString("%1/%2").arg(z).arg(x))) return Fail("cannot create " + out.path());
      for (int y = int(nw.y()) / kTile; y <= int(se.y()) / kTile; ++y) {
        const QString path = out.filePath(QString("%1/%2/%3.png").arg(z).arg(x).arg(y));
        // The .png suffix selects the format. A failure ends the run and leaves the tiles written
        // so far.
        if (!TilePainter(town, z, x, y).Draw().save(path)) return Fail("cannot write " + path);
        ++written;
      }
    }
  }
  QTextStream(stdout) << written << " tiles in " << out.path() << "\n";
  return 0;
}
