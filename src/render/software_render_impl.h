#pragma once
// The renderer over CPU surfaces: two video surfaces that the decoding thread
// fills in turn; presenting hands the chosen surface and the overlays to the
// video window, which scales and paints them on its own thread.
#include <atomic>
#include <memory>

#include "render/overlay_store.h"
#include "render/renderable.h"
#include "render/video_target.h"

class SoftwareRenderImpl : public IRenderable {
 public:
  SoftwareRenderImpl();
  ~SoftwareRenderImpl() override;

  RenderResult Initialize(IVideoTarget* window, int windowed) override;
  RenderResult CheckFormat(SurfaceFormat format) override;
  RenderResult CreateVideoSurface(int width, int height, SurfaceFormat format) override;
  RenderResult DisplayPlanes(const std::uint8_t* plane0, const std::uint8_t* plane1,
                             const std::uint8_t* plane2) override;
  RenderResult CaptureScene(std::uint8_t** buffer, int* width, int* height, int* pitch) override;
  RenderResult CapturePicture(std::uint8_t** buffer, int* width, int* height, int* pitch) override;
  void SetStretch(int flag) override { stretch = flag; }
  int GetStretch() override { return stretch; }
  RenderResult ShowNextPicture(int slot) override;
  RenderResult UploadPicture(int slot, const std::uint8_t* plane0, const std::uint8_t* plane1,
                             const std::uint8_t* plane2, int flag) override;
  RenderResult RemoveOverlayById(int id) override;
  RenderResult UploadSizedPicture(const std::uint8_t* pixels, int width, int height, int stride,
                                  std::shared_ptr<const PictureSource> source) override;

  RenderResult AddLine(int id, int x1, int y1, int x2, int y2, int width, std::uint32_t colour,
                       int alpha) override;
  RenderResult AddRectangle(int id, int left, int top, int right, int bottom, int width, std::uint32_t colour,
                            int alpha) override;
  RenderResult AddPolygon(int id, const int* points, int count, int width, std::uint32_t colour,
                          int alpha) override;
  RenderResult AddText(int id, const char16_t* text, int left, int top, int right, int bottom, int fontHeight,
                       std::uint32_t colour, const char16_t* fontFace, int alpha) override;
  RenderResult AddBitmap(int id, int x, int y, int width, int height, const std::uint32_t* pixels,
                         int alpha) override;
  RenderResult RemoveOverlay(int id) override;
  RenderResult RemoveAllOverlays() override;

  RenderResult Repaint() override;
  RenderResult AddCaptionText(int id, const char16_t* text1, const char16_t* text2, std::uint32_t colour,
                              int left1, int top1, int right1, int bottom1, int left2, int top2, int right2,
                              int bottom2) override;
  void ResetSlots() override;
  bool DeviceLost() const override { return deviceLost.load(); }

  // Test hook: the device answers as lost from now on.
  void SimulateDeviceLost() { deviceUnusable = true; }
  // Pictures presented by ShowNextPicture so far.
  long long ShownCount() const { return shownCount.load(); }
  int Displayed() const { return displayed.load(); }
  // Size of the displayed surface's picture (empty when none is displayed).
  QSize DisplayedSize();
  OverlayStore& Overlays() { return *overlays; }
  // The canvas as it would be painted now: displayed surface scaled to
  // 1280 x 720 plus the overlays (black without a picture).
  QImage RenderCanvas();

 private:
  RenderResult Present(int index, bool record);
  RenderResult Upload(const std::uint8_t* pixels, int width, int height, int stride,
                      std::shared_ptr<const PictureSource> source);
  // The displayed picture at that size (RGB32, its own pixels); null when
  // nothing is displayed.
  QImage DisplayedPicture(QSize size);

  // set by Initialize / CreateVideoSurface on the owner's thread, before any
  // engine thread uses the renderer
  IVideoTarget* window = nullptr;
  SurfaceFormat displayFormat = SurfaceFormat::X8R8G8B8;
  int videoWidth = 0, videoHeight = 0;
  SurfaceFormat videoFormat = SurfaceFormat::X8R8G8B8;
  std::shared_ptr<VideoSurface> videoSurfaces[2];
  std::shared_ptr<OverlayStore> overlays;
  int stretch = 0;

  // atomic: written by the decoding thread (lastUploaded), the event thread
  // (lastShown, displayed) and read by the main thread
  std::atomic<int> lastUploaded{-1}, lastShown{-1}, displayed{-1};
  std::atomic<int> presenting{0};
  std::atomic<bool> deviceLost{false};
  std::atomic<bool> deviceUnusable{false};
  std::atomic<long long> shownCount{0};
};
