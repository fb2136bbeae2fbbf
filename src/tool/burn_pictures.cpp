#include "tool/burn_pictures.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "render/caption_overlays.h"
#include "render/video_target.h"

namespace {

// The captions' rectangles start at canvas row 615 and reach below the
// canvas: the band from there to the bottom holds every caption pixel.
constexpr int kCaptionTop = 613;

bool IsPlanar420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

std::uint8_t Clamp8(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void SetOutputRange(SwsContext* c, bool full) {
  int *inverse = nullptr, *table = nullptr;
  int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
  if (sws_getColorspaceDetails(c, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast, &saturation) >= 0)
    sws_setColorspaceDetails(c, inverse, sourceRange, table, full ? 1 : 0, brightness, contrast, saturation);
}

BurnPictures::BurnPictures(int width, int height, AVColorRange range)
    : width(width), height(height), range(range), out(av_frame_alloc()) {
  out->format = AV_PIX_FMT_YUV420P;
  out->width = width;
  out->height = height;
  out->color_range = range;
  bandTop = std::clamp(int(std::floor(double(kCaptionTop) * height / kCanvasHeight)), 0, height) & ~1;
}

BurnPictures::~BurnPictures() {
  sws_freeContext(toOut);
}

void BurnPictures::SetCaptions(const std::u16string& t1, const std::u16string& t2) {
  if (captionsDrawn && t1 == text1 && t2 == text2) return;
  text1 = t1;
  text2 = t2;
  DrawBand();
  captionsDrawn = true;
}

void BurnPictures::DrawBand() {
  const int rows = height - bandTop;
  QImage band(width, std::max(rows, 1), QImage::Format_ARGB32_Premultiplied);
  band.fill(Qt::transparent);
  {
    QPainter painter(&band);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, -bandTop);
    painter.scale(double(width) / kCanvasWidth, double(height) / kCanvasHeight);
    DrawCaptions(painter, text1, text2);
  }
  // The premultiplied colour in the picture's YUV (BT.601; the captions are
  // grey, which every matrix maps alike): what a pixel adds after its own
  // value is weakened by the cover.
  const bool full = range == AVCOL_RANGE_JPEG;
  const std::size_t n = std::size_t(width) * rows;
  cover.assign(n, 0);
  lumaAdd.assign(n, 0);
  std::vector<double> u(n), v(n);
  for (int y = 0; y < rows; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = line[x];
      const double a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p), k = a / 255;
      const std::size_t i = std::size_t(y) * width + x;
      cover[i] = std::uint8_t(a);
      lumaAdd[i] = full ? Clamp8(0.299 * r + 0.587 * g + 0.114 * b)
                        : Clamp8(16 * k + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
      u[i] = full ? 128 * k - 0.168736 * r - 0.331264 * g + 0.5 * b
                  : 128 * k + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
      v[i] = full ? 128 * k + 0.5 * r - 0.418688 * g - 0.081312 * b
                  : 128 * k + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
    }
  }
  const int cw = (width + 1) / 2, ch = (rows + 1) / 2;
  chromaCover.assign(std::size_t(cw) * ch, 0);
  uAdd.assign(chromaCover.size(), 128);
  vAdd.assign(chromaCover.size(), 128);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      double a = 0, su = 0, sv = 0;
      int count = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int px = 2 * x + dx, py = 2 * y + dy;
          if (px >= width || py >= rows) continue;
          const std::size_t i = std::size_t(py) * width + px;
          a += cover[i], su += u[i], sv += v[i], ++count;
        }
      const std::size_t c = std::size_t(y) * cw + x;
      chromaCover[c] = Clamp8(a / count);
      uAdd[c] = Clamp8(su / count);
      vAdd[c] = Clamp8(sv / count);
    }
}

void BurnPictures::BlendBand(AVFrame* picture) const {
  const int rows = height - bandTop, cw = (width + 1) / 2, ch = (rows + 1) / 2;
  auto blend = [](std::uint8_t& sample, int a, std::uint8_t add) {
    if (a) sample = std::uint8_t(std::min(255, (sample * (255 - a) + 127) / 255 + add));
  };
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* line = picture->data[0] + std::ptrdiff_t(bandTop + y) * picture->linesize[0];
    const std::size_t base = std::size_t(y) * width;
    for (int x = 0; x < width; ++x) blend(line[x], cover[base + x], lumaAdd[base + x]);
  }
  for (int y = 0; y < ch; ++y) {
    const std::ptrdiff_t row = bandTop / 2 + y;
    std::uint8_t* lu = picture->data[1] + row * picture->linesize[1];
    std::uint8_t* lv = picture->data[2] + row * picture->linesize[2];
    const std::size_t base = std::size_t(y) * cw;
    for (int x = 0; x < cw; ++x) {
      blend(lu[x], chromaCover[base + x], uAdd[base + x]);
      blend(lv[x], chromaCover[base + x], vAdd[base + x]);
    }
  }
}

AVFrame* BurnPictures::Make(const AVFrame* decoded, QString* error) {
  if (!out->data[0] && av_frame_get_buffer(out.get(), 0) < 0) {
    *error = "out of memory";
    return nullptr;
  }
  // The encoder may still hold the last picture: a new buffer then.
  if (av_frame_make_writable(out.get()) < 0) {
    *error = "out of memory";
    return nullptr;
  }
  const AVPixelFormat from = AVPixelFormat(decoded->format);
  if (IsPlanar420(from) && decoded->width == width && decoded->height == height) {
    av_image_copy(out->data, out->linesize, const_cast<const std::uint8_t**>(decoded->data), decoded->linesize,
                  AV_PIX_FMT_YUV420P, width, height);
  } else {
    toOut = sws_getCachedContext(toOut, decoded->width, decoded->height, from, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!toOut) {
      *error = "the picture cannot be converted";
      return nullptr;
    }
    SetOutputRange(toOut, range == AVCOL_RANGE_JPEG);
    sws_scale(toOut, decoded->data, decoded->linesize, 0, decoded->height, out->data, out->linesize);
  }
  if (captionsDrawn) BlendBand(out.get());
  return out.get();
}
