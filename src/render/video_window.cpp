/*
 * Carries pictures from whichever thread presents them to the paint event. Present stores the
 * surface and overlays under presentedLock and queues a repaint; paintEvent copies the two
 * pointers and draws from the copies, so that lock is not held while drawing.
 */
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

void VideoWindow::paintEvent(QPaintEvent*) {
  // Cleared before the pointers are read: a Present arriving after this queues a paint of its own,
  // so its picture is not missed.
  paintQueued = false;
  std::shared_ptr<VideoSurface> surface;
  std::shared_ptr<OverlayStore> overlays;
  {
    std::lock_guard guard(presentedLock);
    surface = presentedSurface;
    overlays = presentedOverlays;
  }
  QPainter painter(this);
  if (!surface) {
    painter.fillRect(rect(), Qt::black);
    ++paintCount;
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  {
    std::lock_guard guard(surface->lock);
    painter.drawImage(rect(), surface->image);
  }
  if (overlays) {
    painter.scale(static_cast<double>(width()) / kCanvasWidth, static_cast<double>(height()) / kCanvasHeight);
    overlays->DrawAll(painter);
  }
  ++paintCount;
}
