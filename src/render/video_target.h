#pragma once
// What the renderer presents into: a window that paints the presented surface
// scaled to its client area and the overlays over it, on its own (UI) thread.
#include <QImage>
#include <memory>
#include <mutex>

class OverlayStore;

// One CPU video surface. Writers (uploads) and readers (painting, capture)
// hold `lock` for the whole access, so a picture is never painted while it
// is being written.
struct VideoSurface {
  std::mutex lock;
  QImage image;  // guarded by lock
};

class IVideoTarget {
 public:
  virtual ~IVideoTarget() = default;
  // Bits per pixel of the screen the window is on (32 or 16).
  virtual int ScreenDepth() const = 0;
  // Callable from any thread: remembers what to paint and asks for a paint.
  virtual void Present(std::shared_ptr<VideoSurface> surface, std::shared_ptr<OverlayStore> overlays) = 0;
};

// The canvas the overlays are placed on; it is scaled to the window.
inline constexpr int kCanvasWidth = 1280;
inline constexpr int kCanvasHeight = 720;
