#pragma once
// A plain window the renderer presents into: it paints the presented surface
// over the whole client area, then the overlays on the 1280 x 720 canvas
// scaled to the window. Pictures come at the window's size in device pixels
// (PictureSize) and are copied as they are; one of another size (the window
// was just resized) is scaled again from the decoder's picture, or with
// bilinear filtering when it has none. Black until a picture is presented.
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "render/video_target.h"

class VideoWindow : public QWidget, public IVideoTarget {
  Q_OBJECT
 public:
  explicit VideoWindow(QWidget* parent = nullptr);

  int ScreenDepth() const override { return screenDepth.load(); }
  void Present(std::shared_ptr<VideoSurface> surface, std::shared_ptr<OverlayStore> overlays) override;
  QSize PictureSize() const override;
  // Forgets the presented picture: the window shows black again.
  void ClearPicture();
  // Paints handled so far.
  long long PaintCount() const { return paintCount.load(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The client area in device pixels, published for PictureSize.
  QSize PublishPictureSize();
  // Paints a picture of another size than the window's.
  void PaintRescaled(QPainter& painter, VideoSurface& surface, QSize device);

  std::atomic<std::uint64_t> pictureSize{0};  // width << 32 | height
  // The last picture scaled again from a decoder's picture (UI thread only):
  // a paused picture is scaled once after a resize, not on every paint.
  std::shared_ptr<const PictureSource> rescaledFrom;
  QImage rescaled;
  std::atomic<int> screenDepth{32};  // read at creation
  std::mutex presentedLock;
  std::shared_ptr<VideoSurface> presentedSurface;   // guarded by presentedLock
  std::shared_ptr<OverlayStore> presentedOverlays;  // guarded by presentedLock
  std::atomic<bool> paintQueued{false};
  std::atomic<long long> paintCount{0};
};
