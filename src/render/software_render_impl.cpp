#include "render/software_render_impl.h"

#include "render/caption_overlays.h"

#include <QPainter>
#include <cstdlib>
#include <cstring>

// NV12 and YV12 count the luma plane only, and a value outside the enum gives 0.
int BytesPerPixel(SurfaceFormat format) {
  switch (format) {
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::X8R8G8B8:
      return 4;
    case SurfaceFormat::R5G6B5:
    case SurfaceFormat::X1R5G5B5:
    case SurfaceFormat::YUY2:
    case SurfaceFormat::UYVY:
      return 2;
    case SurfaceFormat::NV12:
    case SurfaceFormat::YV12:
      return 1;
  }
  return 0;
}

namespace {

// The QImage layout of an offered surface format; Invalid when not offered.
QImage::Format ImageFormat(SurfaceFormat format) {
  switch (format) {
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::X8R8G8B8:
      return QImage::Format_RGB32;  // B, G, R, A bytes in memory
    case SurfaceFormat::R5G6B5:
      return QImage::Format_RGB16;
    case SurfaceFormat::X1R5G5B5:
      return QImage::Format_RGB555;
    default:
      return QImage::Format_Invalid;
  }
}

}  // namespace

SoftwareRenderImpl::SoftwareRenderImpl() : overlays(std::make_shared<OverlayStore>()) {}

// The window may still hold the shared store, so the overlays are cleared here rather than left to
// its last owner.
SoftwareRenderImpl::~SoftwareRenderImpl() { overlays->Clear(); }

RenderResult SoftwareRenderImpl::Initialize(IVideoTarget* target, int) {
  displayed = -1;
  window = target;
  if (!window) return E_FAIL;
  displayFormat = window->ScreenDepth() == 16 ? SurfaceFormat::R5G6B5 : SurfaceFormat::X8R8G8B8;
  deviceLost = false;
  return S_OK;
}

RenderResult SoftwareRenderImpl::CheckFormat(SurfaceFormat format) {
  return ImageFormat(format) == QImage::Format_Invalid ? E_FAIL : S_OK;
}

RenderResult SoftwareRenderImpl::CreateVideoSurface(int width, int height, SurfaceFormat format) {
  videoWidth = width;
  videoHeight = height;
  videoFormat = format;
  const QImage::Format imageFormat = ImageFormat(format);
  if (!window || imageFormat == QImage::Format_Invalid || width <= 0 || height <= 0) return E_FAIL;
  for (auto& surface : videoSurfaces) {
    // Each pass makes a new surface instead of refilling the old one: a window still painting the
    // old surface keeps it alive through its own shared pointer.
    auto made = std::make_shared<VideoSurface>();
    made->image = QImage(width, height, imageFormat);
    if (made->image.isNull()) return E_FAIL;
    // A new QImage has undefined pixels, which would be visible if the surface were painted before
    // its first upload.
    made->image.fill(Qt::black);
    surface = std::move(made);
  }
  return S_OK;
}

RenderResult SoftwareRenderImpl::DisplayPlanes(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) {
  return E_FAIL;  // there is no single surface to show planes on
}

RenderResult SoftwareRenderImpl::UploadPicture(int, const std::uint8_t* plane0, const std::uint8_t*,
                                               const std::uint8_t*, int) {
  const int rowBytes = videoWidth * BytesPerPixel(videoFormat);
  return Upload(plane0, videoWidth, videoHeight, rowBytes, nullptr);
}

RenderResult SoftwareRenderImpl::UploadSizedPicture(const std::uint8_t* pixels, int width, int height, int stride,
                                                    std::shared_ptr<const PictureSource> source) {
  return Upload(pixels, width, height, stride, std::move(source));
}

RenderResult SoftwareRenderImpl::Upload(const std::uint8_t* pixels, int width, int height, int stride,
                                        std::shared_ptr<const PictureSource> source) {
  if (!pixels) return E_POINTER;
  const QImage::Format imageFormat = ImageFormat(videoFormat);
  const int rowBytes = width * BytesPerPixel(videoFormat);
  if (width <= 0 || height <= 0 || stride < rowBytes || imageFormat == QImage::Format_Invalid) return E_FAIL;
  deviceLost = deviceUnusable.load();
  if (deviceLost) return E_FAIL;
  const int index = (lastUploaded.load() + 1) % 2;
  VideoSurface* surface = videoSurfaces[index < 0 ? 0 : index].get();
  if (!surface) return E_FAIL;
  {
    std::lock_guard guard(surface->lock);
    // The surface follows the size of the pictures; it is made again only
    // when that changes (the window was resized).
    if (surface->image.size() != QSize(width, height)) {
      surface->image = QImage(width, height, imageFormat);
      if (surface->image.isNull()) return E_FAIL;
    }
    for (int row = 0; row < height; ++row)
      std::memcpy(surface->image.scanLine(row), pixels + static_cast<std::size_t>(row) * stride, rowBytes);
    surface->source = std::move(source);
  }
  lastUploaded = index < 0 ? 0 : index;
  return S_OK;
}

RenderResult SoftwareRenderImpl::ShowNextPicture(int) {
  // Makes a Repaint that arrives meanwhile do nothing, since this call is already delivering a
  // newer picture.
  presenting = 1;
  const RenderResult result = Present((lastShown.load() + 1) % 2, true);
  presenting = 0;
  return result;
}

RenderResult SoftwareRenderImpl::Repaint() {
  if (displayed.load() == -1 || presenting.load()) return S_OK;
  presenting = 1;
  // Without recording, the turn does not move: after surface 0 is shown and repainted, the next
  // show still takes surface 1.
  const RenderResult result = Present(displayed.load(), false);
  presenting = 0;
  return result;
}

RenderResult SoftwareRenderImpl::Present(int index, bool record) {
  if (index < 0 || index > 1 || !videoSurfaces[index]) return E_FAIL;
  if (record) {
    displayed = index;
    lastShown = index;
    ++shownCount;
  }
  if (deviceLost.load()) return E_FAIL;
  window->Present(videoSurfaces[index], overlays);
  return S_OK;
}

// Returns both turns to -1, so the next upload and the next show meet at surface 0. The surfaces,
// their pixels, the overlays and shownCount stay.
void SoftwareRenderImpl::ResetSlots() {
  displayed = -1;
  lastUploaded = -1;
  lastShown = -1;
  presenting = 0;
}

QImage SoftwareRenderImpl::DisplayedPicture(QSize size) {
  const int index = displayed.load();
  if (index < 0 || !videoSurfaces[index]) return {};
  VideoSurface& surface = *videoSurfaces[index];
  // From the decoder's picture when there is one: the surface may hold it
  // smaller, at the window's size. It is scaled outside the lock, so that
  // uploads go on meanwhile.
  std::shared_ptr<const PictureSource> source;
  {
    std::lock_guard guard(surface.lock);
    source = surface.source;
  }
  if (source) {
    QImage picture = source->Scaled(size);
    if (!picture.isNull()) return picture;
  }
  std::lock_guard guard(surface.lock);
  // Copied under the lock, never shared: a QImage sharing the surface's
  // pixels would make the next upload copy them on another thread.
  QImage picture = surface.image.size() == size
                       ? surface.image.convertToFormat(QImage::Format_RGB32)
                       : surface.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
  if (picture.constBits() == surface.image.constBits()) picture.detach();
  return picture;
}

QSize SoftwareRenderImpl::DisplayedSize() {
  const int index = displayed.load();
  if (index < 0 || !videoSurfaces[index]) return {};
  std::lock_guard guard(videoSurfaces[index]->lock);
  return videoSurfaces[index]->image.size();
}

RenderResult SoftwareRenderImpl::CapturePicture(std::uint8_t** buffer, int* width, int* height, int* pitch) {
  if (!buffer || !width || !height || !pitch) return E_POINTER;
  if (displayed.load() == -1) return 1;
  const QImage picture = DisplayedPicture(QSize(videoWidth, videoHeight));
  if (picture.isNull()) return E_FAIL;
  const int rowBytes = videoWidth * 4;
  auto* out = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(videoHeight), rowBytes));
  if (!out) return E_FAIL;
  for (int row = 0; row < videoHeight; ++row) std::memcpy(out + row * rowBytes, picture.constScanLine(row), rowBytes);
  *buffer = out;
  *width = videoWidth;
  *height = videoHeight;
  *pitch = rowBytes;
  return S_OK;
}

QImage SoftwareRenderImpl::RenderCanvas() {
  QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  const QImage picture = DisplayedPicture(canvas.size());
  if (!picture.isNull()) painter.drawImage(0, 0, picture);
  overlays->DrawAll(painter);
  return canvas;
}

RenderResult SoftwareRenderImpl::CaptureScene(std::uint8_t** buffer, int* width, int* height, int* pitch) {
  if (!buffer || !width || !height || !pitch) return E_POINTER;
  const QImage canvas = RenderCanvas();
  const int rowBytes = canvas.width() * 4;
  auto* out = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(canvas.height()) * rowBytes));
  if (!out) return E_FAIL;
  for (int row = 0; row < canvas.height(); ++row)
    std::memcpy(out + row * rowBytes, canvas.constScanLine(row), rowBytes);
  *buffer = out;
  *width = canvas.width();
  *height = canvas.height();
  *pitch = rowBytes;
  return S_OK;
}

RenderResult SoftwareRenderImpl::RemoveOverlayById(int id) {
  overlays->Remove(id);
  return 0;
}

RenderResult SoftwareRenderImpl::AddLine(int id, int x1, int y1, int x2, int y2, int width, std::uint32_t colour,
                                         int alpha) {
  overlays->Set(std::make_unique<LineOverlay>(x1, y1, x2, y2, width, colour, alpha), id);
  return 0;
}

RenderResult SoftwareRenderImpl::AddRectangle(int id, int left, int top, int right, int bottom, int width,
                                              std::uint32_t colour, int alpha) {
  overlays->Set(std::make_unique<RectangleOverlay>(left, top, right, bottom, width, colour, alpha), id);
  return 0;
}

RenderResult SoftwareRenderImpl::AddPolygon(int id, const int* points, int count, int width, std::uint32_t colour,
                                            int alpha) {
  overlays->Set(std::make_unique<PolygonOverlay>(points, count, width, colour, alpha), id);
  return 0;
}

RenderResult SoftwareRenderImpl::AddText(int id, const char16_t* text, int left, int top, int right, int bottom,
                                         int fontHeight, std::uint32_t colour, const char16_t* fontFace,
                                         int alpha) {
  // The right and bottom edges are exclusive, while a QRect built from two points includes both:
  // left 10 and right 110 become 10 to 109, which is 100 wide. The null second text leaves this
  // overlay with one.
  overlays->Set(std::make_unique<TextOverlay>(text, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                                              nullptr, QRect(), fontHeight, fontFace, colour, alpha),
                id);
  return 0;
}

RenderResult SoftwareRenderImpl::AddBitmap(int id, int x, int y, int width, int height,
                                           const std::uint32_t* pixels, int alpha) {
  overlays->Set(std::make_unique<BitmapOverlay>(x, y, width, height, pixels, alpha), id);
  return 0;
}

RenderResult SoftwareRenderImpl::RemoveOverlay(int id) {
  overlays->Remove(id);
  return 0;
}

RenderResult SoftwareRenderImpl::RemoveAllOverlays() {
  overlays->Clear();
  return 0;
}

RenderResult SoftwareRenderImpl::AddCaptionText(int id, const char16_t* text1, const char16_t* text2,
                                                std::uint32_t colour, int left1, int top1, int right1, int bottom1,
                                                int left2, int top2, int right2, int bottom2) {
  overlays->Set(CaptionTextOverlay(text1, CaptionRect(left1, top1, right1, bottom1), text2,
                                   CaptionRect(left2, top2, right2, bottom2), colour),
                id);
  return 0;
}
