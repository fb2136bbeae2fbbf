/*
 * Paints lines, shapes, texts and bitmaps through a QPainter and owns them in a map by id. The
 * line, rectangle and polygon types only build a point list, which PolylineOverlay draws. Drawing
 * is wrapped in save and restore, so one overlay's pen, font or opacity does not reach the next.
 * The store holds its mutex in every operation, including a whole DrawAll, so changes from another
 * thread wait until the drawing is done.
 */
#include "render/overlay_store.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <cstring>

// Colour 0xFF8000 with alpha 128 is kept as 0x80FF8000.
Overlay::Overlay(std::uint32_t colour, int alpha)
    : colour((static_cast<std::uint32_t>(alpha & 0xFF) << 24) | (colour & 0xFFFFFFu)), alpha(alpha) {}

PolylineOverlay::PolylineOverlay(QVector<QPointF> points, int width, std::uint32_t colour, int alpha)
    : Overlay(colour, alpha), points(std::move(points)), width(width) {}

int PolylineOverlay::Draw(QPainter& painter) {
  painter.save();
  // Flat caps end an open line exactly at its end points; miter joins keep corners sharp.
  painter.setPen(QPen(PenColour(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
  painter.restore();
  return 0;
}

LineOverlay::LineOverlay(float x1, float y1, float x2, float y2, int width, std::uint32_t colour, int alpha)
    : PolylineOverlay({QPointF(x1, y1), QPointF(x2, y2)}, width, colour, alpha) {}

// The first corner is repeated as a fifth point because drawPolyline does not close the outline
// itself.
RectangleOverlay::RectangleOverlay(float left, float top, float right, float bottom, int width,
                                   std::uint32_t colour, int alpha)
    : PolylineOverlay({QPointF(left, top), QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom),
                       QPointF(left, top)},
                      width, colour, alpha) {}

namespace {

// Three points, given as six ints, yield four. Null or an empty count yields no points, and
// returns before front() would need one.
QVector<QPointF> ClosedOutline(const int* points, int count) {
  QVector<QPointF> outline;
  if (!points || count <= 0) return outline;
  outline.reserve(count + 1);
  for (int i = 0; i < count; ++i) outline.append(QPointF(points[2 * i], points[2 * i + 1]));
  outline.append(outline.front());
  return outline;
}

}  // namespace

PolygonOverlay::PolygonOverlay(const int* points, int count, int width, std::uint32_t colour, int alpha)
    : PolylineOverlay(ClosedOutline(points, count), width, colour, alpha) {}

// The texts and the font name must end in a zero, as fromUtf16 gets no length. A null text is
// remembered as absent and skipped when drawing.
TextOverlay::TextOverlay(const char16_t* text1, QRect rect1, const char16_t* text2, QRect rect2, int fontHeight,
                         const char16_t* fontFace, std::uint32_t colour, int alpha)
    : Overlay(colour, alpha),
      hasText1(text1 != nullptr),
      hasText2(text2 != nullptr),
      text1(text1 ? QString::fromUtf16(text1) : QString()),
      text2(text2 ? QString::fromUtf16(text2) : QString()),
      rect1(rect1),
      rect2(rect2),
      fontHeight(fontHeight),
      fontFace(fontFace ? QString::fromUtf16(fontFace) : QString()) {}

int TextOverlay::Draw(QPainter& painter) {
  if (fontHeight <= 0) return 1;  // no font can be made
  painter.save();
  QFont font(fontFace);
  font.setPixelSize(fontHeight);
  font.setWeight(QFont::DemiBold);  // weight 600
  font.setItalic(false);
  painter.setFont(font);
  painter.setPen(PenColour());
  const int flags = Qt::AlignLeft | Qt::AlignTop;
  if (hasText1) painter.drawText(rect1, flags, text1);
  if (hasText2) painter.drawText(rect2, flags, text2);
  painter.restore();
  return 0;
}

BitmapOverlay::BitmapOverlay(int x, int y, int width, int height, const std::uint32_t* pixels, int alpha)
    : Overlay(0xFFFFFF, alpha), place(x, y, width, height) {
  // Without usable pixels the image stays null and Draw does nothing.
  if (!pixels || width <= 0 || height <= 0) return;
  image = QImage(width, height, QImage::Format_ARGB32);
  // Source rows are packed without gaps: at width 4, row 2 starts at pixel 8. The caller's buffer
  // is not needed afterwards.
  for (int row = 0; row < height; ++row)
    std::memcpy(image.scanLine(row), pixels + static_cast<std::size_t>(row) * width,
                static_cast<std::size_t>(width) * 4);
}

int BitmapOverlay::Draw(QPainter& painter) {
  if (image.isNull()) return 0;
  painter.save();
  // This opacity multiplies each pixel's own alpha; an alpha of 51 gives 0.2.
  painter.setOpacity(alpha / 255.0);
  painter.drawImage(place, image);
  painter.restore();
  return 0;
}

OverlayStore::~OverlayStore() { Clear(); }

void OverlayStore::Set(std::unique_ptr<Overlay> overlay, int id) {
  std::lock_guard guard(lock);
  // The id wraps to 16 bits: 65535 becomes -1 and is drawn below 0, and 65541 replaces 5.
  const auto key = static_cast<std::int16_t>(id);
  auto it = overlays.find(key);
  // The old overlay is still alive here; the assignment below deletes it.
  if (it != overlays.end()) it->second->Release();
  overlays[key] = std::move(overlay);
}

void OverlayStore::Remove(int id) {
  std::lock_guard guard(lock);
  auto it = overlays.find(static_cast<std::int16_t>(id));
  if (it == overlays.end()) return;
  it->second->Release();
  overlays.erase(it);
}

// Draw must not call back into the store, since std::mutex is not recursive. Its return value is
// ignored, so an overlay that cannot draw does not stop those above it.
void OverlayStore::DrawAll(QPainter& painter) {
  std::lock_guard guard(lock);
  for (auto& [id, overlay] : overlays) overlay->Draw(painter);
}

void OverlayStore::Clear() {
  std::lock_guard guard(lock);
  // Every overlay is released before the first one is deleted.
  for (auto& [id, overlay] : overlays) overlay->Release();
  overlays.clear();
}

int OverlayStore::Count() {
  std::lock_guard guard(lock);
  return static_cast<int>(overlays.size());
}
