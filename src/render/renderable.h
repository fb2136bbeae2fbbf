#pragma once
// The renderer's interfaces. IRenderable joins the display operations, the
// overlay operations and the (empty) shader operations, in that order; the
// engine holds its renderer through IRenderable and deletes it through the
// virtual destructor.
#include <cstdint>
#include <memory>

class IVideoTarget;
class PictureSource;

// Result codes: negative is a failure.
using RenderResult = std::int32_t;
inline constexpr RenderResult S_OK = 0;
inline constexpr RenderResult E_POINTER = static_cast<RenderResult>(0x80004003u);
inline constexpr RenderResult E_FAIL = static_cast<RenderResult>(0x80004005u);

// Pixel formats of video surfaces. Only the RGB formats are offered by the
// CPU surfaces; the YUV ones are refused by CreateVideoSurface.
enum class SurfaceFormat : int {
  YUY2,
  UYVY,
  NV12,
  YV12,
  A8R8G8B8,
  X8R8G8B8,
  R5G6B5,
  X1R5G5B5,
};

int BytesPerPixel(SurfaceFormat format);

class IDisplable {
 public:
  virtual RenderResult Initialize(IVideoTarget* window, int windowed) = 0;
  virtual RenderResult CheckFormat(SurfaceFormat format) = 0;
  virtual RenderResult CreateVideoSurface(int width, int height, SurfaceFormat format) = 0;
  virtual RenderResult DisplayPlanes(const std::uint8_t* plane0, const std::uint8_t* plane1,
                                     const std::uint8_t* plane2) = 0;
  // Both captures allocate *buffer with std::malloc; the caller frees it.
  virtual RenderResult CaptureScene(std::uint8_t** buffer, int* width, int* height, int* pitch) = 0;
  virtual RenderResult CapturePicture(std::uint8_t** buffer, int* width, int* height, int* pitch) = 0;
  virtual void SetStretch(int flag) = 0;
  virtual int GetStretch() = 0;
  virtual ~IDisplable() = default;
  virtual RenderResult ShowNextPicture(int slot) = 0;
  virtual RenderResult UploadPicture(int slot, const std::uint8_t* plane0, const std::uint8_t* plane1,
                                     const std::uint8_t* plane2, int flag) = 0;
  virtual RenderResult RemoveOverlayById(int id) = 0;
};

// Overlay coordinates are canvas coordinates (1280 x 720, y downwards);
// colours are 0xRRGGBB (the alpha comes apart), pixels 32-bit ARGB.
class IOverlable {
 public:
  virtual ~IOverlable() = default;
  virtual RenderResult AddLine(int id, int x1, int y1, int x2, int y2, int width, std::uint32_t colour,
                               int alpha) = 0;
  virtual RenderResult AddRectangle(int id, int left, int top, int right, int bottom, int width,
                                    std::uint32_t colour, int alpha) = 0;
  virtual RenderResult AddPolygon(int id, const int* points, int count, int width, std::uint32_t colour,
                                  int alpha) = 0;
  virtual RenderResult AddText(int id, const char16_t* text, int left, int top, int right, int bottom,
                               int fontHeight, std::uint32_t colour, const char16_t* fontFace,
                               int alpha) = 0;
  virtual RenderResult AddBitmap(int id, int x, int y, int width, int height, const std::uint32_t* pixels,
                                 int alpha) = 0;
  virtual RenderResult RemoveOverlay(int id) = 0;
  virtual RenderResult RemoveAllOverlays() = 0;
};

class IShaderable {
 public:
  virtual ~IShaderable() = default;
};

class IRenderable : public IDisplable, public IOverlable, public IShaderable {
 public:
  // Presents the displayed surface again (window exposed, captions changed).
  virtual RenderResult Repaint() = 0;
  // Two texts in one overlay (alpha 255, font height 30).
  virtual RenderResult AddCaptionText(int id, const char16_t* text1, const char16_t* text2,
                                      std::uint32_t colour, int left1, int top1, int right1, int bottom1,
                                      int left2, int top2, int right2, int bottom2) = 0;
  // Uploads a packed picture in the surface format at any size (the size the
  // window paints at, so that it is scaled once, by the decoder's side)
  // together with the decoder's picture it was made from, which snapshots
  // are made from.
  virtual RenderResult UploadSizedPicture(const std::uint8_t* pixels, int width, int height, int stride,
                                          std::shared_ptr<const PictureSource> source) = 0;
  // Forgets which surfaces were uploaded and shown (before a new recording).
  virtual void ResetSlots() = 0;
  // True once the device was found unusable; the engine then rebuilds it.
  virtual bool DeviceLost() const = 0;
};
