// What the video window paints of a playing recording: the decoder's picture
// scaled to the window, with the overlays in their place on the canvas. The
// reference is the same picture decoded here and scaled by Qt, a path that
// shares nothing with the engine's conversion. Run at a device pixel ratio of
// 1 and, by a second test entry with QT_SCALE_FACTOR=2, of 2.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>

#include "../engine/engine_test_support.h"
#include "render/software_render_impl.h"
#include "render/video_window.h"

namespace {

// The first picture of a recording as RGB32 at its own size.
QImage DecodeFirstPicture(const QString& path) {
  QImage out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return out;
  const int stream = avformat_find_stream_info(format, nullptr) >= 0
                         ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                         : -1;
  const AVCodec* codec = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
  AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0) {
    bool got = false;
    while (!got && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
        got = avcodec_receive_frame(decoder, frame) == 0;
      av_packet_unref(packet);
    }
    if (!got && avcodec_send_packet(decoder, nullptr) >= 0) got = avcodec_receive_frame(decoder, frame) == 0;
    if (got) {
      // Colour conversion only, at the picture's own size.
      SwsContext* convert = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                           nullptr, nullptr);
      out = QImage(frame->width, frame->height, QImage::Format_RGB32);
      std::uint8_t* planes[4] = {out.bits()};
      int strides[4] = {static_cast<int>(out.bytesPerLine())};
      sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
      sws_freeContext(convert);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return out;
}

struct Difference {
  double mean = 0;  // per channel, 0..255
  int worst = 0;    // of the means of blocks of 4 x 4 pixels
};

// Channel differences over the image, outside `skip`. The worst is taken of
// block means: scalers with other filters place a sharp edge a fraction of
// a pixel apart, while a misplaced or wrongly coloured picture moves whole
// blocks.
Difference Compare(const QImage& a, const QImage& b, QRect skip) {
  constexpr int kBlock = 4;
  Difference d;
  long long sum = 0, count = 0;
  for (int by = 0; by + kBlock <= a.height(); by += kBlock)
    for (int bx = 0; bx + kBlock <= a.width(); bx += kBlock) {
      if (skip.intersects(QRect(bx, by, kBlock, kBlock))) continue;
      int block[3] = {0, 0, 0};
      for (int y = by; y < by + kBlock; ++y)
        for (int x = bx; x < bx + kBlock; ++x) {
          const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
          const int c[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
          for (int k = 0; k < 3; ++k) {
            block[k] += c[k];
            sum += std::abs(c[k]);
          }
          count += 3;
        }
      for (int k = 0; k < 3; ++k) d.worst = std::max(d.worst, std::abs(block[k]) / (kBlock * kBlock));
    }
  d.mean = count ? static_cast<double>(sum) / count : 0;
  return d;
}

class PaintedPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = new VideoWindow;
    window->resize(480, 270);
    window->show();
    ASSERT_EQ(EngineInit(window), 1);
  }
  static void TearDownTestSuite() {
    EngineShutdown();
    delete window;
    window = nullptr;
  }
  static SoftwareRenderImpl* Renderer() { return dynamic_cast<SoftwareRenderImpl*>(EnginePrimaryRenderer()); }
  static QImage Painted() {
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.setDevicePixelRatio(1);
    return shot;
  }
  static inline VideoWindow* window = nullptr;
};

TEST_F(PaintedPictureTest, PaintedPictureIsTheDecodedOneScaledWithOverlaysInPlace) {
  const QString file = FixtureFile("still1080.mp4");
  const QImage decoded = DecodeFirstPicture(file);
  ASSERT_EQ(decoded.size(), QSize(1920, 1080));
  const qreal ratio = window->devicePixelRatioF();

  struct Case {
    QSize opened;   // window size when the recording is opened (logical pixels)
    QSize resized;  // then, paused, resized to this (empty: not resized)
  };
  const Case cases[] = {
      {{480, 270}, {}},
      {{700, 500}, {}},             // not the picture's shape: it fills the window all the same
      {{480, 270}, {700, 500}},     // scaled again from the decoder's picture, not from the small one
      {{700, 500}, {320, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.opened.width() << "x" << c.opened.height() << " then "
                                    << c.resized.width() << "x" << c.resized.height() << " at ratio " << ratio);
    window->resize(c.opened);
    QApplication::processEvents();
    const QSize device(qRound(c.opened.width() * ratio), qRound(c.opened.height() * ratio));
    ASSERT_EQ(window->PictureSize(), device);

    SoftwareRenderImpl* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    const long long shownBefore = renderer->ShownCount();
    VideoState* vs = OpenFixture("still1080.mp4");
    ASSERT_NE(vs, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return renderer->ShownCount() > shownBefore; }, 5000));
    EnginePause(vs);  // every picture of the recording is the same
    // A green block in the canvas's lower right corner.
    renderer->AddRectangle(7, 1100, 560, 1240, 680, 120, 0x00FF00, 255);
    if (!c.resized.isEmpty()) {
      window->resize(c.resized);
      QApplication::processEvents();
    }
    const QSize logical = window->size();
    const QSize area(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    // The picture the window holds was made at its size: no second scaling.
    if (c.resized.isEmpty()) {
      ASSERT_EQ(renderer->DisplayedSize(), area);
    }

    const QImage painted = Painted();
    ASSERT_EQ(painted.size(), area);
    const QImage reference = decoded.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The overlay's place on the canvas scaled to the window, with a margin
    // for its pen's edge.
    const double sx = area.width() / 1280.0, sy = area.height() / 720.0;
    const QRect overlay(QPoint(std::floor(1040 * sx) - 2, std::floor(500 * sy) - 2),
                        QPoint(std::ceil(1300 * sx) + 2, std::ceil(740 * sy) + 2));
    const Difference d = Compare(painted, reference, overlay);
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LE(d.worst, 12);
    EXPECT_EQ(painted.pixel(qRound(1170 * sx), qRound(620 * sy)), qRgb(0, 255, 0));
    EXPECT_EQ(painted.pixel(qRound(1110 * sx), qRound(570 * sy)), qRgb(0, 255, 0));

    // Snapshots stay at the canvas size whatever the window's.
    std::uint8_t* buffer = nullptr;
    int w = 0, h = 0, pitch = 0;
    ASSERT_EQ(EngineCapturePicture(vs, &buffer, &w, &h, &pitch), 0);
    const QImage snapshot = QImage(buffer, w, h, pitch, QImage::Format_RGB32).copy();
    std::free(buffer);
    ASSERT_EQ(snapshot.size(), QSize(1280, 720));
    const Difference s = Compare(snapshot, decoded.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                 QRect());
    EXPECT_LT(s.mean, 3.0);
    EXPECT_LE(s.worst, 12);

    renderer->RemoveOverlay(7);
    EngineClose(vs);
  }
}

}  // namespace
