#pragma once
// Drawings over the picture, kept under signed 16-bit ids and drawn in
// ascending id order, so a higher id lies on top.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class QPainter;

class Overlay {
 public:
  // colour 0xRRGGBB (higher bits ignored), alpha 0..255.
  Overlay(std::uint32_t colour, int alpha);
  virtual ~Overlay() = default;
  // Called just before the overlay is deleted.
  virtual void Release() {}
  // Draws in canvas coordinates; 0 on success.
  virtual int Draw(QPainter& painter) = 0;

  std::uint32_t Colour() const { return colour; }  // (alpha << 24) | rgb

 protected:
  QColor PenColour() const { return QColor::fromRgba(colour); }
  const std::uint32_t colour;
  const int alpha;
};

// An open or closed polyline of a given width (lines, rectangles, polygons).
class PolylineOverlay : public Overlay {
 public:
  PolylineOverlay(QVector<QPointF> points, int width, std::uint32_t colour, int alpha);
  int Draw(QPainter& painter) override;

 private:
  const QVector<QPointF> points;
  const int width;
};

class LineOverlay : public PolylineOverlay {
 public:
  LineOverlay(float x1, float y1, float x2, float y2, int width, std::uint32_t colour, int alpha);
};

class RectangleOverlay : public PolylineOverlay {
 public:
  RectangleOverlay(float left, float top, float right, float bottom, int width, std::uint32_t colour,
                   int alpha);
};

class PolygonOverlay : public PolylineOverlay {
 public:
  // points: count (x, y) pairs; the outline is closed back to the first one.
  PolygonOverlay(const int* points, int count, int width, std::uint32_t colour, int alpha);
};

// One or two texts, each in its own rectangle, left and top aligned, clipped
// to the rectangle, broken only at line ends in the text. The overlay keeps
// its own copies of the texts.
class TextOverlay : public Overlay {
 public:
  TextOverlay(const char16_t* text1, QRect rect1, const char16_t* text2, QRect rect2, int fontHeight,
              const char16_t* fontFace, std::uint32_t colour, int alpha);
  int Draw(QPainter& painter) override;

 private:
  const bool hasText1, hasText2;
  const QString text1, text2;
  const QRect rect1, rect2;
  const int fontHeight;
  const QString fontFace;
};

class BitmapOverlay : public Overlay {
 public:
  // pixels: height rows of width 32-bit ARGB values.
  BitmapOverlay(int x, int y, int width, int height, const std::uint32_t* pixels, int alpha);
  int Draw(QPainter& painter) override;

 private:
  const QRect place;
  QImage image;
};

class OverlayStore {
 public:
  OverlayStore() = default;
  ~OverlayStore();
  OverlayStore(const OverlayStore&) = delete;
  OverlayStore& operator=(const OverlayStore&) = delete;

  // Ids are taken modulo 2^16 as signed values.
  void Set(std::unique_ptr<Overlay> overlay, int id);
  void Remove(int id);
  void DrawAll(QPainter& painter);
  void Clear();
  int Count();

 private:
  std::mutex lock;
  std::map<std::int16_t, std::unique_ptr<Overlay>> overlays;  // guarded by lock
};
