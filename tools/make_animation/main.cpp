// make_animation OUT.gif: the repair dialog's animated picture, 100 x 100,
// 12 frames of 70 ms each, looping: a ring of twelve segments whose lit
// segment walks round a camera lens.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <vector>

#include "gif_writer.h"

namespace {

constexpr int kSize = 100;
constexpr int kFrames = 12;
constexpr int kDelay = 7;  // hundredths of a second per frame

const QColor kBackground(240, 240, 240);
const QColor kRingIdle(196, 192, 200);
const QColor kRingLit(115, 123, 165);
const QColor kLensBody(48, 38, 44);
const QColor kLensGlass(153, 216, 234);

// Blends each channel linearly: t = 0 gives a, t = 1 gives b. Callers keep t within 0..1.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Draws one step of the turn with the origin moved to the picture's centre, so that the segments
// can be placed by rotation alone and the lens drawn around (0, 0).
QImage DrawFrame(int frame) {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter dc(&image);
  dc.setRenderHint(QPainter::Antialiasing);
  dc.translate(kSize / 2.0, kSize / 2.0);
  for (int segment = 0; segment < kFrames; ++segment) {
    // The lit segment and a fading trail behind it.
    const int behind = (frame - segment + kFrames) % kFrames;
    // In frame 1, segment 1 is fully lit, segments 0, 11 and 10 glow at 0.75, 0.5 and 0.25, and
    // the others stay idle. Adding kFrames before the modulo keeps the difference from going
    // negative.
    const double glow = behind < 4 ? 1.0 - behind / 4.0 : 0.0;
    dc.save();
    dc.rotate(segment * 360.0 / kFrames);
    dc.setPen(Qt::NoPen);
    dc.setBrush(Mix(kRingIdle, kRingLit, glow));
    // Upright above the centre, 30 to 46 units out, which leaves a gap of 8 to the lens body and 4
    // to the picture's edge.
    dc.drawRoundedRect(QRectF(-4, -46, 8, 16), 4, 4);
    dc.restore();
  }
  dc.setPen(Qt::NoPen);
  dc.setBrush(kLensBody);
  dc.drawEllipse(QPointF(0, 0), 22, 22);
  dc.setBrush(Mix(kLensBody, kLensGlass, 0.55));
  dc.drawEllipse(QPointF(0, 0), 14, 14);
  dc.setBrush(kLensGlass);
  dc.drawEllipse(QPointF(-5, -5), 4, 4);
  return image;
}

// The 256 most frequent colours of the strip; every pixel takes the nearest.
// The frames hold few flat colours plus their anti-aliased edges, so the
// flat ones are kept exactly.
QImage Reduce(const QImage& strip) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < strip.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
    // The top byte of an RGB32 pixel carries no colour, so it is set to one value here and in the
    // lookup below; otherwise equal colours could count as different ones.
    for (int x = 0; x < strip.width(); ++x) ++counts[row[x] | 0xFF000000u];
  }
  std::vector<std::pair<int, QRgb>> byCount;
  // Negative counts make the ascending sort put the most frequent colour first; equal counts are
  // ordered by colour value, so the palette is the same on each run.
  for (const auto& [colour, count] : counts) byCount.emplace_back(-count, colour);
  std::sort(byCount.begin(), byCount.end());
  QList<QRgb> palette;
  for (std::size_t i = 0; i < byCount.size() && i < 256; ++i) palette.append(byCount[i].second);
  std::map<QRgb, int> nearest;
  QImage out(strip.size(), QImage::Format_Indexed8);
  out.setColorTable(palette);
  for (int y = 0; y < strip.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
    uchar* target = out.scanLine(y);
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb c = row[x] | 0xFF000000u;
      // The palette is searched once per distinct colour and the result remembered. A colour that
      // is in the palette has distance 0 and so maps to itself.
      auto it = nearest.find(c);
      if (it == nearest.end()) {
        int best = 0, bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
          const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]);
          const int db = qBlue(c) - qBlue(palette[i]);
          const int distance = dr * dr + dg * dg + db * db;
          if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
          }
        }
        it = nearest.emplace(c, best).first;
      }
      target[x] = static_cast<uchar>(it->second);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come first.
  // It lets the tool run without a display, yet respects a platform set by the caller.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_animation OUT.gif\n");
    return 2;
  }
  // One palette for all frames: the frames stacked and reduced together.
  QImage strip(kSize, kSize * kFrames, QImage::Format_RGB32);
  {
    // The inner block ends the painter before Reduce reads the strip's pixels.
    QPainter dc(&strip);
    for (int i = 0; i < kFrames; ++i) dc.drawImage(0, i * kSize, DrawFrame(i));
  }
  const QImage indexed = Reduce(strip);
  std::vector<GifFrameData> frames;
  for (int i = 0; i < kFrames; ++i) {
    GifFrameData frame;
    frame.width = kSize;
    frame.height = kSize;
    frame.delay = kDelay;
    // Leaves the frame standing; the next one covers the full picture, so nothing of it remains
    // visible.
    frame.disposal = 1;
    frame.indices.reserve(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
      // Frame i occupies rows i * kSize onwards: frame 2 starts at row 200. Copying row by row
      // takes just the pixels and no padding a scan line may have.
      const uchar* row = indexed.constScanLine(i * kSize + y);
      frame.indices.insert(frame.indices.end(), row, row + kSize);
    }
    frames.push_back(std::move(frame));
  }
  QSaveFile out(QString::fromLocal8Bit(argv[1]));
  // QSaveFile replaces the target only in commit(), so a failed open or write leaves an existing
  // file as it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(WriteGif(kSize, kSize, indexed.colorTable(), frames)) < 0 ||
      !out.commit()) {
    std::fprintf(stderr, "make_animation: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
