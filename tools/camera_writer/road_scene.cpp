#include "road_scene.h"

#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kHorizon = 470;       // row of the horizon
constexpr double kEyeHeight = 1.3;     // metres above the road
constexpr double kDepthScale = 1300;   // focal length (px) x eye height: depth = kDepthScale / rows below the horizon
constexpr double kHaze = 0.016;        // per metre: half the light is lost in 43 m
constexpr double kMetresPerFrame = 1.6;  // 86 km/h at 30 pictures per second
constexpr double kRepeat = kMetresPerFrame * kRoadLoopFrames;  // 24 m: posts, trees, dashes and stripes repeat

struct Rgb {
  double r, g, b;
};
constexpr Rgb kAir{202, 207, 212};  // the haze's own colour
constexpr Rgb kSkyTop{118, 156, 204};
constexpr Rgb kHill{58, 82, 64};
constexpr Rgb kAsphalt{92, 92, 97};
constexpr Rgb kPaint{232, 232, 224};
constexpr Rgb kGravel{128, 118, 100};
constexpr Rgb kGrass{72, 118, 50}, kGrassDark{63, 105, 44};
constexpr Rgb kPost{236, 236, 236}, kReflector{30, 30, 30};
constexpr Rgb kTrunk{74, 56, 40}, kCrown{34, 72, 40};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {  // t of a, 1 - t of b
  return {a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t)};
}
// What the haze leaves of a colour at a distance.
Rgb Hazed(const Rgb& c, double metres) { return Mix(c, kAir, std::exp(-kHaze * metres)); }
QColor ToColor(const Rgb& c) { return QColor(int(c.r + 0.5), int(c.g + 0.5), int(c.b + 0.5)); }

double Wrap(double v, double period) { return v - period * std::floor(v / period); }

// The road's surface at a lateral offset (metres, 0 = the centre line) and a
// distance along it.
Rgb Ground(double lateral, double along) {
  const double side = std::abs(lateral);
  if (side < 0.07 && Wrap(along, 12) < 3) return kPaint;  // centre dashes: 3 m of every 12
  if (side >= 2.2 && side < 2.35) return kPaint;           // edge lines
  if (side < 2.4) return kAsphalt;
  if (side < 2.9) return kGravel;
  return Wrap(along / 8, 1) < 0.5 ? kGrass : kGrassDark;
}

void DrawSkyAndGround(QImage& image, double travelled) {
  for (int y = 0; y < kHeight; ++y) {
    uchar* line = image.scanLine(y);
    const double below = y + 0.5 - kHorizon;
    if (below <= 0) {
      const Rgb sky = Mix(kSkyTop, kAir, std::pow((kHorizon - y) / kHorizon, 1.3));
      for (int x = 0; x < kWidth; ++x) {
        // Hills far away, almost lost in the haze.
        const double hillTop = kHorizon - (28 + 22 * std::sin(x / 210.0 + 0.4) + 12 * std::sin(x / 67.0 + 1.3));
        const Rgb c = y >= hillTop ? Mix(kHill, kAir, 0.16) : sky;
        line[3 * x] = uchar(c.r + 0.5), line[3 * x + 1] = uchar(c.g + 0.5), line[3 * x + 2] = uchar(c.b + 0.5);
      }
      continue;
    }
    const double depth = kDepthScale / below;
    const double transmission = std::exp(-kHaze * depth);
    for (int x = 0; x < kWidth; ++x) {
      const double lateral = (x + 0.5 - kWidth / 2.0) * kEyeHeight / below;
      const Rgb c = Mix(Ground(lateral, depth + travelled), kAir, transmission);
      line[3 * x] = uchar(c.r + 0.5), line[3 * x + 1] = uchar(c.g + 0.5), line[3 * x + 2] = uchar(c.b + 0.5);
    }
  }
}

// Screen position of a point on the road: x of a lateral offset, y of a
// height above the road, both at a distance.
double ScreenX(double lateral, double depth) { return kWidth / 2.0 + lateral * kDepthScale / kEyeHeight / depth; }
double ScreenY(double height, double depth) { return kHorizon + (kEyeHeight - height) * kDepthScale / kEyeHeight / depth; }

struct Thing {
  double depth;
  double lateral;
  bool tree;
};

void DrawThing(QPainter& painter, const Thing& t) {
  const double x = ScreenX(t.lateral, t.depth);
  auto rect = [&](double left, double right, double bottom, double top, const Rgb& c) {
    painter.fillRect(QRectF(QPointF(ScreenX(t.lateral + left, t.depth), ScreenY(top, t.depth)),
                            QPointF(ScreenX(t.lateral + right, t.depth), ScreenY(bottom, t.depth))),
                     ToColor(Hazed(c, t.depth)));
  };
  if (!t.tree) {
    // A roadside post with its black reflector band.
    rect(-0.06, 0.06, 0, 1.0, kPost);
    rect(-0.06, 0.06, 0.75, 0.9, kReflector);
    return;
  }
  rect(-0.2, 0.2, 0, 2.0, kTrunk);
  QPolygonF crown;
  crown << QPointF(ScreenX(t.lateral - 2.0, t.depth), ScreenY(1.5, t.depth)) << QPointF(x, ScreenY(8.0, t.depth))
        << QPointF(ScreenX(t.lateral + 2.0, t.depth), ScreenY(1.5, t.depth));
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToColor(Hazed(kCrown, t.depth)));
  painter.drawPolygon(crown);
}

}  // namespace

QImage RoadFrame(int frame) {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  const double travelled = Wrap(frame * kMetresPerFrame, kRepeat);
  DrawSkyAndGround(image, travelled);

  // Posts on both sides every 24 m, trees between them; far ones first.
  std::vector<Thing> things;
  for (int k = 0; k < 16; ++k) {
    const double post = k * kRepeat + 5 - travelled, tree = k * kRepeat + 17 - travelled;
    for (double side : {-1.0, 1.0}) {
      if (post > 2) things.push_back({post, side * 3.1, false});
      if (tree > 2) things.push_back({tree, side < 0 ? -8.0 : 10.5, true});
    }
  }
  std::sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.depth > b.depth; });
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Thing& t : things) DrawThing(painter, t);
  return image;
}

namespace {

// BT.601 with studio range, as FFmpeg converts RGB by default.
uchar Luma(int r, int g, int b) { return uchar((66 * r + 129 * g + 25 * b + 128) / 256 + 16); }
uchar Cb(int r, int g, int b) { return uchar((-38 * r - 74 * g + 112 * b + 128) / 256 + 128); }
uchar Cr(int r, int g, int b) { return uchar((112 * r - 94 * g - 18 * b + 128) / 256 + 128); }

QByteArray ToYuv420(const QImage& rgb) {
  const int w = rgb.width(), h = rgb.height();
  QByteArray out(w * h * 3 / 2, Qt::Uninitialized);
  auto* y = reinterpret_cast<uchar*>(out.data());
  uchar* u = y + w * h;
  uchar* v = u + w * h / 4;
  for (int row = 0; row < h; ++row) {
    const uchar* p = rgb.constScanLine(row);
    for (int x = 0; x < w; ++x) y[row * w + x] = Luma(p[3 * x], p[3 * x + 1], p[3 * x + 2]);
  }
  for (int row = 0; row < h / 2; ++row) {
    const uchar* a = rgb.constScanLine(2 * row);
    const uchar* b = rgb.constScanLine(2 * row + 1);
    for (int x = 0; x < w / 2; ++x) {
      int sum[3] = {0, 0, 0};
      for (const uchar* p : {a + 6 * x, a + 6 * x + 3, b + 6 * x, b + 6 * x + 3})
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
      u[row * (w / 2) + x] = Cb(sum[0] / 4, sum[1] / 4, sum[2] / 4);
      v[row * (w / 2) + x] = Cr(sum[0] / 4, sum[1] / 4, sum[2] / 4);
    }
  }
  return out;
}

}  // namespace

bool WriteRoadFrames(const QString& path, QString* error) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    *error = "cannot write " + path;
    return false;
  }
  for (int k = 0; k < kRoadLoopFrames; ++k) {
    const QByteArray frame = ToYuv420(RoadFrame(k));
    if (out.write(frame) != frame.size()) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
