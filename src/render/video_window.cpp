#include "render/video_window.h"

#include <QPainter>
#include <QScreen>

#include "render/overlay_store.h"

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
  // Qt then skips erasing the background, which obliges paintEvent to cover the whole client area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  if (QScreen* screen = this->screen()) screenDepth = screen->depth() == 16 ? 16 : 32;
}

void VideoWindow::Present(std::shared_ptr<VideoSurface> surface, std::shared_ptr<OverlayStore> overlays) {
  {
    std::lock_guard guard(presentedLock);
    presentedSurface = std::move(surface);
    presentedOverlays = std::move(overlays);
  }
  // One queued update at a time: presentations faster than the window paints
  // collapse into the next paint, which shows the latest one.
  if (!paintQueued.exchange(true)) QMetaObject::invokeMethod(this, [this] { repaint(); }, Qt::QueuedConnection);
}

void VideoWindow::ClearPicture() {
  {
    std::lock_guard guard(presentedLock);
    presentedSurface.reset();
    presentedOverlays.reset();
  }
  update();
}

QSize VideoWindow::PictureSize() const {
  const std::uint64_t packed = pictureSize.load();
  return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xFFFFFFFFu)};
}

QSize VideoWindow::PublishPictureSize() {
  const qreal ratio = devicePixelRatioF();
  QSize device(qRound(width() * ratio), qRound(height() * ratio));
  if (device.isEmpty()) device = QSize();
  pictureSize = (static_cast<std::uint64_t>(device.width()) << 32) | static_cast<std::uint32_t>(device.height());
  return device;
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PublishPictureSize();
}

void VideoWindow::PaintRescaled(QPainter& painter, VideoSurface& surface, QSize device) {
  std::shared_ptr<const PictureSource> source;
  {
    std::lock_guard guard(surface.lock);
    source = surface.source;
  }
  if (source && (source != rescaledFrom || rescaled.size() != device)) {
    rescaled = source->Scaled(device);
    rescaledFrom = source;
  }
  if (source && !rescaled.isNull()) {
    painter.drawImage(QRectF(rect()), rescaled, QRectF(rescaled.rect()));
    return;
  }
  std::lock_guard guard(surface.lock);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), surface.image);
}

void VideoWindow::paintEvent(QPaintEvent*) {
  paintQueued = false;
  // Also here: a move to a screen of another pixel ratio repaints the window.
  const QSize device = PublishPictureSize();
  std::shared_ptr<VideoSurface> surface;
  std::shared_ptr<OverlayStore> overlays;
  {
    std::lock_guard guard(presentedLock);
    surface = presentedSurface;
    overlays = presentedOverlays;
  }
  QPainter painter(this);
  if (!surface) {
    rescaledFrom.reset();
    rescaled = QImage();
    painter.fillRect(rect(), Qt::black);
    ++paintCount;
    return;
  }
  bool painted = false;
  {
    std::lock_guard guard(surface->lock);
    if (surface->image.size() == device) {
      // Made at this size by the decoder's side: copied pixel for pixel.
      painter.drawImage(QRectF(rect()), surface->image, QRectF(surface->image.rect()));
      painted = true;
    }
  }
  if (painted && rescaledFrom) {
    rescaledFrom.reset();
    rescaled = QImage();
  }
  if (!painted) PaintRescaled(painter, *surface, device);
  if (overlays) {
    painter.scale(static_cast<double>(width()) / kCanvasWidth, static_cast<double>(height()) / kCanvasHeight);
    overlays->DrawAll(painter);
  }
  ++paintCount;
}
