#pragma once
// A plain window the renderer presents into: it paints the presented surface
// scaled to the whole client area with bilinear filtering, then the overlays
// on the 1280 x 720 canvas scaled to the window. Black until a picture is
// presented.
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>

#include "render/video_target.h"

class VideoWindow : public QWidget, public IVideoTarget {
  Q_OBJECT
 public:
  explicit VideoWindow(QWidget* parent = nullptr);

  int ScreenDepth() const override { return screenDepth.load(); }
  void Present(std::shared_ptr<VideoSurface> surface, std::shared_ptr<OverlayStore> overlays) override;
  // Forgets the presented picture: the window shows black again.
  void ClearPicture();
  // Paints handled so far.
  long long PaintCount() const { return paintCount.load(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::atomic<int> screenDepth{32};  // read at creation
  std::mutex presentedLock;
  std::shared_ptr<VideoSurface> presentedSurface;   // guarded by presentedLock
  std::shared_ptr<OverlayStore> presentedOverlays;  // guarded by presentedLock
  std::atomic<bool> paintQueued{false};
  std::atomic<long long> paintCount{0};
};
