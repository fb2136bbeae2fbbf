// The CPU-surface renderer, its overlays and the video window.
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <vector>

#include "../engine/engine_test_support.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/video_state.h"
#include "platform/message_ids.h"
#include "platform/window_message.h"
#include "render/render_log.h"
#include "render/software_render_impl.h"
#include "render/video_window.h"
#include "support/message_recorder.h"

namespace {

// Drives the software renderer from upload through showing to capture, and checks the overlays it
// composes on top. A picture is uploaded into the surface made in SetUp, shown with
// ShowNextPicture, then read back through CapturePicture or RenderCanvas while the target counts
// presents. The engine tests reach a renderer through Renderer() and cover captions and the
// rebuild after a lost device. The remaining tests cover the overlay store, a real window as the
// target and the diagnostic output. Logging rules and the engine's notify window are shared by the
// whole process, so the tests that set them put them back.
constexpr int kWidth = 1280, kHeight = 720;

// A BGRA picture: left half red, right half blue.
std::vector<std::uint8_t> HalvesPicture() {
  // Rows are packed without padding, so the stride is 1280 * 4 = 5120 bytes; the capture test
  // relies on the same pitch.
  std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The pixel at x = 640, y = 0 starts at byte 2560 and is the first blue one, since `left`
      // holds only up to x = 639.
      std::uint8_t* p = &pixels[(y * kWidth + x) * 4];
      const bool left = x < kWidth / 2;
      p[0] = left ? 0 : 255;  // blue
      p[1] = 0;
      p[2] = left ? 255 : 0;  // red
      p[3] = 255;
    }
  return pixels;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(renderer.Initialize(&target, 1), S_OK);
    ASSERT_EQ(renderer.CreateVideoSurface(kWidth, kHeight, SurfaceFormat::A8R8G8B8), S_OK);
  }
  // Declared before the renderer, which is given its address: members are destroyed in reverse
  // order, so the target outlives the renderer.
  CountingTarget target;
  SoftwareRenderImpl renderer;
};

// Without a picture a repaint succeeds but presents nothing. Capture answers 1, which is neither
// S_OK nor a negative failure code, and leaves the buffer null, so there is nothing to free.
TEST_F(RendererTest, NothingToRepaintOrCaptureBeforeTheFirstPicture) {
  EXPECT_EQ(renderer.Repaint(), S_OK);
  EXPECT_EQ(target.presents, 0);
  std::uint8_t* buffer = nullptr;
  int w = 0, h = 0, pitch = 0;
  EXPECT_EQ(renderer.CapturePicture(&buffer, &w, &h, &pitch), 1);
  EXPECT_EQ(buffer, nullptr);
}

// Failed HRESULTs are negative, hence the comparisons with 0. A fresh renderer is used because the
// fixture's already has a surface.
TEST_F(RendererTest, OffersOnlyRgbSurfaces) {
  SoftwareRenderImpl other;
  ASSERT_EQ(other.Initialize(&target, 1), S_OK);
  EXPECT_LT(other.CreateVideoSurface(kWidth, kHeight, SurfaceFormat::YUY2), 0);
  EXPECT_LT(other.CheckFormat(SurfaceFormat::NV12), 0);
  EXPECT_EQ(other.CheckFormat(SurfaceFormat::R5G6B5), S_OK);
  EXPECT_EQ(other.UploadPicture(0, nullptr, nullptr, nullptr, 0), E_POINTER);
}

TEST_F(RendererTest, ShownPictureIsCapturedAtSurfaceSize) {
  const auto picture = HalvesPicture();
  ASSERT_EQ(renderer.UploadPicture(0, picture.data(), nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(renderer.ShowNextPicture(0), S_OK);
  EXPECT_EQ(target.presents, 1);
  EXPECT_EQ(renderer.Displayed(), 0);
  std::uint8_t* buffer = nullptr;
  int w = 0, h = 0, pitch = 0;
  ASSERT_EQ(renderer.CapturePicture(&buffer, &w, &h, &pitch), S_OK);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  EXPECT_EQ(pitch, kWidth * 4);
  // Three bytes are compared, so the test makes no demand on the captured alpha.
  EXPECT_EQ(std::memcmp(buffer, picture.data(), 3), 0);  // B, G, R of the first pixel
  // The index is 719 * 5120 + 5116 = 3686396, the blue byte of the last pixel; a wrong pitch or
  // height would miss it.
  EXPECT_EQ(buffer[(kHeight - 1) * pitch + (kWidth - 1) * 4], 255);  // blue at the far corner
  // The captured buffer belongs to the caller and is released with free. The repaint after it
  // presents the same picture again, taking the count from 1 to 2.
  std::free(buffer);
  EXPECT_EQ(renderer.Repaint(), S_OK);
  EXPECT_EQ(target.presents, 2);
}

// The second upload shows that a refused one does not clear the lost state. Pixel (10, 10) would
// be red had either upload reached the canvas.
TEST_F(RendererTest, LostDeviceRefusesUploadsAndStaysLost) {
  renderer.SimulateDeviceLost();
  const auto picture = HalvesPicture();
  EXPECT_LT(renderer.UploadPicture(0, picture.data(), nullptr, nullptr, 0), 0);
  EXPECT_TRUE(renderer.DeviceLost());
  EXPECT_LT(renderer.UploadPicture(0, picture.data(), nullptr, nullptr, 0), 0);
  EXPECT_TRUE(renderer.DeviceLost());
  EXPECT_EQ(renderer.RenderCanvas().pixel(10, 10), qRgb(0, 0, 0));
}

// Counts its deletions.
class ProbeOverlay : public Overlay {
 public:
  explicit ProbeOverlay(int* deleted) : Overlay(0, 255), deleted(deleted) {}
  // Writes through the pointer, so the counter must still exist whenever an overlay is deleted.
  ~ProbeOverlay() override { ++*deleted; }
  int Draw(QPainter&) override { return 0; }
  int* deleted;
};

TEST(OverlayStoreTest, SameIdReplacesAndDeletesTheOldOne) {
  OverlayStore store;
  int deleted = 0;
  store.Set(std::make_unique<ProbeOverlay>(&deleted), 7);
  store.Set(std::make_unique<ProbeOverlay>(&deleted), 7);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(store.Count(), 1);
  // Ids are compared as signed 16-bit values, where 65535 becomes -1. The next Set therefore
  // replaces this overlay and leaves two: ids 7 and -1.
  store.Set(std::make_unique<ProbeOverlay>(&deleted), 65535);  // the same id as -1
  store.Set(std::make_unique<ProbeOverlay>(&deleted), -1);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(store.Count(), 2);
  store.Remove(12345);  // nothing there
  EXPECT_EQ(store.Count(), 2);
  // Deletes the two overlays left, bringing the total to 4. It also has to empty the store here,
  // because `deleted` is declared after `store` and goes out of scope first.
  store.Clear();
  EXPECT_EQ(deleted, 4);
}

TEST_F(RendererTest, HigherSignedIdsLieOnTop) {
  struct Case {
    int lowerId, upperId;
  };
  // In each case the second id is added last. Only the third case tells order by id from order of
  // adding: 40000 - 65536 = -25536 lies below 2, so the rectangle added first must stay visible.
  for (const Case& c : {Case{-1, 1}, Case{-300, -2}, Case{2, 40000 /* -25536 */}}) {
    // Clears the previous case's rectangles, which would otherwise still lie at the same place.
    renderer.RemoveAllOverlays();
    // Both filled by one very wide outline at the same place.
    renderer.AddRectangle(c.lowerId, 100, 100, 200, 200, 120, 0x00FF00, 255);
    renderer.AddRectangle(c.upperId, 100, 100, 200, 200, 120, 0xFF0000, 255);
    const QRgb centre = renderer.RenderCanvas().pixel(150, 150);
    const bool upperIsHigher = static_cast<std::int16_t>(c.upperId) > static_cast<std::int16_t>(c.lowerId);
    EXPECT_EQ(centre, upperIsHigher ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) << c.lowerId << " " << c.upperId;
  }
}

TEST_F(RendererTest, TextOverlayWithoutTextsDrawsNothing) {
  TextOverlay empty(nullptr, QRect(0, 0, 100, 100), nullptr, QRect(0, 0, 100, 100), 30, u"Ariel", 0xFFFFFF, 255);
  QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  EXPECT_EQ(empty.Draw(painter), 0);
  painter.end();
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) ASSERT_EQ(canvas.pixel(x, y), qRgb(0, 0, 0));
}

using EngineRenderTest = EngineSuite;

// QRect's bottom() and right() are the last row and column inside the area, hence <=. A top of 615
// and a height of 105 give rows 615 to 719. The area must lie within the image.
int CountPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& pred) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += pred(image.pixel(x, y));
  return n;
}

// One call makes two overlays, the grey shadow under id 3 and the light text. Rendering with both
// and then without id 3 lets the two pictures be compared pixel by pixel.
TEST_F(EngineRenderTest, StartsInBgraModeAndDrawsCaptionsOverTheirShadow) {
  EXPECT_EQ(engine_wide::rgbMode, 1);
  EXPECT_EQ(engine_wide::converterFormat, AV_PIX_FMT_BGRA);
  VideoState vs;  // captions need no running recording
  vs.paused = 1;
  EngineShowCaptions(&vs, u"2026/12/18 14:00:00", u"N 37.5 E 127.0");
  SoftwareRenderImpl* renderer = Renderer();
  ASSERT_EQ(renderer->Overlays().Count(), 2);
  const QImage both = renderer->RenderCanvas();
  renderer->RemoveOverlayById(3);
  const QImage lightOnly = renderer->RenderCanvas();

  // The 0xF0 text passes the 0xE0 floor. The shadow's 0x64 is 100, so red and blue values from 92
  // to 108 count as shadow.
  auto light = [](QRgb p) { return qRed(p) >= 0xE0 && qGreen(p) >= 0xE0; };
  auto shadow = [](QRgb p) { return std::abs(qRed(p) - 0x64) <= 8 && std::abs(qBlue(p) - 0x64) <= 8; };
  const QRect text1(60, 615, 740, 105), text2(1030, 615, 250, 105);
  for (const QRect& area : {text1, text2}) {
    EXPECT_GT(CountPixels(lightOnly, area, light), 50);
    EXPECT_GT(CountPixels(both, area, shadow), 20);  // the shadow shows beside the text
    // Every light pixel of the text alone is still light with the shadow drawn first.
    int covered = 0;
    // Were the shadow drawn last, its grey would replace light pixels where the two overlap and
    // `covered` would rise above 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (light(lightOnly.pixel(x, y)) && !light(both.pixel(x, y))) ++covered;
    EXPECT_EQ(covered, 0);
  }
  // The shadow sits 2 pixels right and down of the light text.
  renderer->RemoveAllOverlays();
  // The two layers are rendered separately because the light letter hides part of its shadow when
  // both are drawn.
  renderer->AddCaptionText(3, u"I", nullptr, 0xFF646464, 62, 617, 800, 800, 0, 0, 0, 0);
  const QImage shadowOnly = renderer->RenderCanvas();
  renderer->RemoveAllOverlays();
  renderer->AddCaptionText(5, u"I", nullptr, 0xFFF0F0F0, 60, 615, 800, 800, 0, 0, 0, 0);
  const QImage lightAlone = renderer->RenderCanvas();
  int matched = 0, total = 0;
  for (int y = 615; y < 700; ++y)
    for (int x = 60; x < 120; ++x)
      if (light(lightAlone.pixel(x, y))) {
        ++total;
        matched += shadow(shadowOnly.pixel(x + 2, y + 2));
      }
  // Keeps the next check from passing on an empty picture, where 0 would equal 0.
  EXPECT_GT(total, 20);
  EXPECT_EQ(matched, total);
  renderer->RemoveAllOverlays();
}


TEST_F(EngineRenderTest, LostDeviceIsRebuiltOnRenderReset) {
  MessageRecorder log;
  engine_wide::notifyWindow = log.Handle();
  SoftwareRenderImpl* old = Renderer();
  old->SimulateDeviceLost();
  const auto picture = HalvesPicture();
  old->UploadPicture(0, picture.data(), nullptr, nullptr, 0);
  ASSERT_TRUE(old->DeviceLost());
  PushEngineEvent(engine_wide::EventRefresh, nullptr);  // any event runs the rebuild watch
  ASSERT_TRUE(WaitUntil([&] { return !log.received.empty(); }, 3000));
  EXPECT_EQ(log.received.front().id, WM_RENDER_RESET);
  EXPECT_EQ(engine_wide::rendererBusy, 1);
  VideoState vs;
  std::uint8_t* buffer = nullptr;
  int w, h, pitch;
  EXPECT_NE(EngineCapturePicture(&vs, &buffer, &w, &h, &pitch), 0);  // nothing is drawn while busy
  EXPECT_EQ(buffer, nullptr);

  DrivenClock clock;  // the rebuild's waits pass at once
  SetEngineClock(&clock);
  QLoggingCategory::setFilterRules("roavix.render.debug=true");
  testing::internal::CaptureStdout();
  EngineResetDevice();
  const std::string printed = testing::internal::GetCapturedStdout();
  QLoggingCategory::setFilterRules("");
  SetEngineClock(nullptr);
  EXPECT_NE(printed.find("[*1] hr = 0x00000000"), std::string::npos);
  EXPECT_EQ(engine_wide::rendererBusy, 0);
  ASSERT_NE(Renderer(), nullptr);
  EXPECT_FALSE(Renderer()->DeviceLost());
  EXPECT_EQ(EngineCapturePicture(&vs, &buffer, &w, &h, &pitch), 1);  // a new renderer, nothing shown yet
  engine_wide::notifyWindow = 0;
}

TEST(VideoWindowTest, PictureFillsTheWindowAtAnySize) {
  VideoWindow window;
  SoftwareRenderImpl renderer;
  ASSERT_EQ(renderer.Initialize(&window, 1), S_OK);
  ASSERT_EQ(renderer.CreateVideoSurface(kWidth, kHeight, SurfaceFormat::A8R8G8B8), S_OK);
  window.resize(320, 180);
  EXPECT_EQ(window.grab().toImage().pixel(5, 5), qRgb(0, 0, 0));  // black before any picture
  const auto picture = HalvesPicture();
  renderer.UploadPicture(0, picture.data(), nullptr, nullptr, 0);
  renderer.AddRectangle(1, 1180, 620, 1270, 710, 100, 0x00FF00, 255);
  renderer.ShowNextPicture(0);
  // 500 x 400 is not 16:9, so a picture fitted with bars would be black at (1, 1). The rectangle's
  // centre (1225, 665) lands at (306, 166) in the first size and at (478, 369) in the second.
  for (const QSize size : {QSize(320, 180), QSize(500, 400)}) {
    window.resize(size);
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixel(1, 1), qRgb(255, 0, 0)) << size.width();
    EXPECT_EQ(shot.pixel(size.width() / 4, size.height() - 2), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(size.width() - 2, 1), qRgb(0, 0, 255));
    // The overlay keeps its place on the scaled canvas.
    EXPECT_EQ(shot.pixel(size.width() * 1225 / 1280, size.height() * 665 / 720), qRgb(0, 255, 0));
  }
}

TEST(RenderDiagnosticsTest, SilentUnlessAskedFor) {
  struct Case {
    const char* rules;
    const char* printed;
  };
  // In the last case the later rule overrides the wildcard before it, so the category ends up off
  // and nothing is printed.
  for (const Case& c : {Case{"", ""}, Case{"roavix.render.debug=true", "[1] hr = 0x80004005\n"},
                        Case{"roavix.*.debug=true\nroavix.render.debug=false", ""}}) {
    QLoggingCategory::setFilterRules(c.rules);
    testing::internal::CaptureStdout();
    RenderDiagnostic("[1]", 0x80004005u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.rules;
  }
  // The rules are global to the process and would otherwise carry over into later tests.
  QLoggingCategory::setFilterRules("");
}

}  // namespace
