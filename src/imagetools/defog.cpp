#include "imagetools/defog.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imagetools/defog_blur.h"

namespace {

// Samples s become (s + 1) / 256, so every value lies in [1/256, 1] and the
// reflectance never divides by zero.
constexpr double kSampleScale = 0.00390625;

// Bands of rows for the worker threads: a few per thread.
int Bands(int rows) { return std::max(1, std::min(rows, cv::getNumThreads() * 2)); }

// The channels as floats: blue, green, red of the picture.
cv::Mat ChannelsOf(const cv::Mat& picture) {
  cv::Mat channels(picture.size(), CV_32FC3);
  auto band = [&](const cv::Range& range) {
    cv::Mat bgr = picture.rowRange(range);
    if (picture.channels() == 4) cv::cvtColor(picture.rowRange(range), bgr, cv::COLOR_BGRA2BGR);
    cv::Mat c = channels.rowRange(range);
    bgr.convertTo(c, CV_32F);
    c += cv::Scalar::all(1.0);
    c *= kSampleScale;
  };
  cv::parallel_for_(cv::Range(0, picture.rows), band, Bands(picture.rows));
  return channels;
}

// The picture as it is, in the result's form.
cv::Mat Unchanged(const cv::Mat& picture) {
  cv::Mat bgr = picture;
  if (picture.channels() == 4) cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
  cv::Mat out;
  bgr.convertTo(out, CV_32F, 1.0 / 255.0);
  return out;
}

bool GreenAllSaturated(const cv::Mat& picture) {
  cv::Mat green;
  cv::extractChannel(picture, green, 1);
  double lowest = 0;
  cv::minMaxLoc(green, &lowest);
  return lowest >= 255;
}

}  // namespace

DefogRadii DefogBlurRadii(int width) {
  auto radius = [width](double share) {
    return std::max(0, static_cast<int>(std::ceil((width * share - 1) * 0.25)));
  };
  return {radius(0.01), radius(0.1), radius(0.3)};
}

std::string DefogSizeFault(int width, int height) {
  if (width < 1 || height < 1) return "the picture is empty";
  if (static_cast<long long>(width) * height > kDefogPixelLimit)
    return "the picture has " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; defog takes at most 100 megapixels";
  return {};
}

cv::Mat Defog(const cv::Mat& picture, double strength, DefogBlurForm form) {
  if (picture.empty() || picture.dims != 2 || picture.depth() != CV_8U ||
      (picture.channels() != 3 && picture.channels() != 4))
    return {};
  if (!DefogSizeFault(picture.cols, picture.rows).empty()) return {};
  // All-255 green gives an average illumination of 1, and ln(0.5) / ln(1) has
  // no finite value: there is no level to move, so the picture stays as it is.
  if (GreenAllSaturated(picture)) return Unchanged(picture);

  const cv::Mat channels = ChannelsOf(picture);
  const cv::Mat illumination = DefogIllumination(channels, DefogBlurRadii(picture.cols), form);

  // Raising the illumination to g moves the green average to about 0.5; the
  // same g serves all three channels.
  const double greenMean = cv::mean(illumination)[1];
  const double exponent = std::log(0.5) / std::log(greenMean);
  if (!std::isfinite(exponent)) return Unchanged(picture);

  cv::Mat out(picture.size(), CV_32FC3);
  // Element by element, so bands of rows run on the worker threads and give
  // exactly what whole-image calls would.
  auto band = [&](const cv::Range& range) {
    const cv::Mat c = channels.rowRange(range), l = illumination.rowRange(range);
    cv::Mat reflectance, level;
    cv::divide(c, l, reflectance);
    cv::pow(reflectance, strength, reflectance);
    cv::pow(l, exponent, level);
    cv::Mat o = out.rowRange(range);
    cv::multiply(level, reflectance, o);
  };
  cv::parallel_for_(cv::Range(0, picture.rows), band, Bands(picture.rows));
  return out;
}

cv::Mat DefogTo8Bit(const cv::Mat& output) {
  cv::Mat samples;
  output.convertTo(samples, CV_8U, 255.0);
  return samples;
}
