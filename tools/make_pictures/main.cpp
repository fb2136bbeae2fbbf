// Draws the program's own pictures: the splash of the loading dialog, the
// program icon and the map's notice picture. Usage:
//   make_pictures splash|icon|map-notice OUT.png [SIZE]
// SIZE (icon only): the icon's width and height in pixels, 256 by default;
// each size is drawn at that size, not scaled from another.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace {

const QColor kAccent(0x2f, 0x9b, 0xff);
const QColor kAccentWarm(0xff, 0xa3, 0x3c);

// A camera lens: rings with a blue glint.
void DrawLens(QPainter& p, QPointF centre, qreal radius) {
  QRadialGradient body(centre, radius);
  body.setColorAt(0.0, QColor(0x0b, 0x0e, 0x13));
  body.setColorAt(0.75, QColor(0x22, 0x28, 0x33));
  body.setColorAt(1.0, QColor(0x3b, 0x44, 0x55));
  p.setPen(Qt::NoPen);
  p.setBrush(body);
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(kAccent, radius * 0.08));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius * 0.72, radius * 0.72);
  // The gradient's centre is moved up and to the left, towards the white glint drawn last, so both
  // suggest light from the same side.
  QRadialGradient glass(centre - QPointF(radius * 0.2, radius * 0.2), radius * 0.6);
  glass.setColorAt(0.0, QColor(0x6c, 0xc4, 0xff));
  glass.setColorAt(0.4, QColor(0x14, 0x3d, 0x66));
  glass.setColorAt(1.0, QColor(0x05, 0x08, 0x0c));
  p.setPen(Qt::NoPen);
  p.setBrush(glass);
  p.drawEllipse(centre, radius * 0.55, radius * 0.55);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(centre - QPointF(radius * 0.22, radius * 0.22), radius * 0.1, radius * 0.1);
}

// A road vanishing to the horizon, with dashed centre line.
void DrawRoad(QPainter& p, QRectF area) {
  const QPointF vanish(area.center().x(), area.top());
  QPainterPath road;
  road.moveTo(vanish + QPointF(-4, 0));
  road.lineTo(vanish + QPointF(4, 0));
  road.lineTo(area.right() - area.width() * 0.1, area.bottom());
  road.lineTo(area.left() + area.width() * 0.1, area.bottom());
  road.closeSubpath();
  QLinearGradient asphalt(vanish, QPointF(vanish.x(), area.bottom()));
  asphalt.setColorAt(0.0, QColor(0x2a, 0x30, 0x3b));
  asphalt.setColorAt(1.0, QColor(0x1a, 0x1e, 0x25));
  p.fillPath(road, asphalt);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    // The exponent 1.6 crowds the dashes towards the horizon and stretches the near ones. In an
    // area 62 high the first dash is about 1 pixel long and the last about 6. Each takes 0.4 of
    // its sixth before the exponent is applied, so gaps remain between them.
    const qreal t0 = std::pow((i + 0.1) / 6.0, 1.6), t1 = std::pow((i + 0.5) / 6.0, 1.6);
    const qreal y0 = vanish.y() + (area.bottom() - vanish.y()) * t0;
    const qreal y1 = vanish.y() + (area.bottom() - vanish.y()) * t1;
    // The width follows the same position, from about 1 pixel at the horizon to just over 5 at the
    // near end, so the dashes taper with the road.
    const qreal w0 = 1 + 5 * t0, w1 = 1 + 5 * t1;
    QPolygonF dash({QPointF(vanish.x() - w0 / 2, y0), QPointF(vanish.x() + w0 / 2, y0),
                    QPointF(vanish.x() + w1 / 2, y1), QPointF(vanish.x() - w1 / 2, y1)});
    p.setBrush(kAccentWarm);
    p.drawPolygon(dash);
  }
}

// The image starts with undefined pixels, so the sky has to fill it completely before anything
// else is drawn. Drawing the text needs the QGuiApplication that main creates first.
QImage Splash() {
  QImage image(555, 114, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0.0, QColor(0x10, 0x1a, 0x2b));
  sky.setColorAt(0.55, QColor(0x1c, 0x2d, 0x47));
  sky.setColorAt(1.0, QColor(0x12, 0x15, 0x1b));
  p.fillRect(image.rect(), sky);
  DrawRoad(p, QRectF(300, 52, 250, 62));
  DrawLens(p, QPointF(62, 57), 40);
  QFont title("DejaVu Sans", 30, QFont::Bold);
  p.setFont(title);
  p.setPen(QColor(0xf2, 0xf5, 0xf9));
  p.drawText(QRectF(118, 18, 300, 46), Qt::AlignLeft | Qt::AlignVCenter, "Roavix");
  QFont sub("DejaVu Sans", 10);
  p.setFont(sub);
  p.setPen(QColor(0x9f, 0xb3, 0xcc));
  p.drawText(QRectF(120, 64, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, "Dash camera viewer");
  p.setPen(QPen(kAccent, 2));
  p.drawLine(QPointF(120, 92), QPointF(260, 92));
  return image;
}

// Drawn on a 256-unit square, scaled to `size` pixels.
QImage Icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
  QLinearGradient bg(0, 0, 0, 256);
  bg.setColorAt(0.0, QColor(0x1f, 0x34, 0x52));
  bg.setColorAt(1.0, QColor(0x0f, 0x13, 0x1a));
  p.fillPath(tile, bg);
  p.setClipPath(tile);
  DrawRoad(p, QRectF(8, 150, 240, 98));
  p.setClipping(false);
  DrawLens(p, QPointF(128, 104), 66);
  return image;
}

// Shown where the map would be while no map can be loaded: a folded map with a
// location pin and a broken link, no words.
QImage MapNotice() {
  QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(image.rect(), QColor(0x1b, 0x1f, 0x26));
  // Folded map: three panels.
  const QPolygonF panels[3] = {
      QPolygonF({QPointF(70, 70), QPointF(130, 55), QPointF(130, 185), QPointF(70, 200)}),
      QPolygonF({QPointF(130, 55), QPointF(190, 70), QPointF(190, 200), QPointF(130, 185)}),
      QPolygonF({QPointF(190, 70), QPointF(250, 55), QPointF(250, 185), QPointF(190, 200)})};
  // The outer panels share a lighter shade and the middle one is darker, which together with the
  // slanting edges reads as folds.
  const QColor shades[3] = {QColor(0x3a, 0x4a, 0x5e), QColor(0x2f, 0x3d, 0x4e), QColor(0x3a, 0x4a, 0x5e)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(QColor(0x55, 0x66, 0x7c), 2));
    p.setBrush(shades[i]);
    p.drawPolygon(panels[i]);
  }
  // A dashed route across the panels.
  QPen route(kAccentWarm, 4, Qt::DashLine, Qt::RoundCap);
  p.setPen(route);
  QPainterPath path;
  path.moveTo(85, 175);
  path.cubicTo(120, 120, 170, 170, 200, 120);
  p.drawPath(path);
  // Location pin.
  QPainterPath pin;
  // Two pixels below the end of the route, so the pin appears to stand on it. The two curves
  // mirror each other about the vertical line through the tip and meet 70 pixels above it.
  const QPointF tip(200, 122);
  pin.moveTo(tip);
  pin.cubicTo(tip + QPointF(-30, -35), tip + QPointF(-22, -70), tip + QPointF(0, -70));
  pin.cubicTo(tip + QPointF(22, -70), tip + QPointF(30, -35), tip);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPath(pin);
  // The hole is painted in the background colour rather than cut out, so it has to change along
  // with the fill at the top.
  p.setBrush(QColor(0x1b, 0x1f, 0x26));
  p.drawEllipse(tip + QPointF(0, -47), 9, 9);
  // Broken link below: no connection.
  p.setPen(QPen(QColor(0xe0, 0x5a, 0x5a), 5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. Starting
  // at 90 and spanning 180 gives the left half of an ellipse; starting at -90 gives the right
  // half.
  p.drawArc(QRectF(112, 205, 36, 22), 90 * 16, 180 * 16);
  p.drawArc(QRectF(172, 205, 36, 22), -90 * 16, 180 * 16);
  p.drawLine(QPointF(130, 205), QPointF(145, 205));
  p.drawLine(QPointF(175, 227), QPointF(190, 227));
  p.drawLine(QPointF(152, 200), QPointF(168, 232));
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool icon = argc >= 2 && !std::strcmp(argv[1], "icon");
  const int iconSize = icon && argc == 4 ? std::atoi(argv[3]) : 256;
  if (argc != 3 && !(icon && argc == 4 && iconSize >= 16 && iconSize <= 1024)) {
    std::fprintf(stderr, "usage: make_pictures splash|icon|map-notice OUT.png [SIZE (icon: 16..1024)]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImage image;
  if (!std::strcmp(argv[1], "splash")) image = Splash();
  else if (icon) image = Icon(iconSize);
  else if (!std::strcmp(argv[1], "map-notice")) image = MapNotice();
  else {
    std::fprintf(stderr, "make_pictures: unknown picture %s\n", argv[1]);
    return 2;
  }
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
