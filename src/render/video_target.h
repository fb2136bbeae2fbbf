#pragma once
// What the renderer presents into: a window that paints the presented surface
// scaled to its client area and the overlays over it, on its own (UI) thread.
#include <QImage>
#include <QSize>
#include <memory>
#include <mutex>

class OverlayStore;

// The decoder's own picture behind a surface's pixels, so that it can be
// scaled again at another size (snapshots at the canvas size, a paint at a
// new window size) from the full picture, not from the smaller one shown.
class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // The picture at that size in QImage::Format_RGB32; null on failure.
  virtual QImage Scaled(QSize size) const = 0;
};

// One CPU video surface. Writers (uploads) and readers (painting, capture)
// hold `lock` for the whole access, so a picture is never painted while it
// is being written.
struct VideoSurface {
  std::mutex lock;
  QImage image;                                 // guarded by lock
  std::shared_ptr<const PictureSource> source;  // guarded by lock; may be empty
};

class IVideoTarget {
 public:
  virtual ~IVideoTarget() = default;
  // Bits per pixel of the screen the window is on (32 or 16).
  virtual int ScreenDepth() const = 0;
  // Callable from any thread: remembers what to paint and asks for a paint.
  virtual void Present(std::shared_ptr<VideoSurface> surface, std::shared_ptr<OverlayStore> overlays) = 0;
  // Callable from any thread: the size in device pixels at which the window
  // paints a picture without scaling it; empty when it has none (then
  // pictures come at the canvas size).
  virtual QSize PictureSize() const { return {}; }
};

// The canvas the overlays are placed on; it is scaled to the window.
inline constexpr int kCanvasWidth = 1280;
inline constexpr int kCanvasHeight = 720;
