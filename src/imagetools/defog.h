#pragma once
// Haze removal for a still picture. The picture is split into an illumination
// estimate (the average of three Gaussian blurs of growing width) and a
// reflectance (picture / illumination); the illumination is re-levelled so
// that the green channel's average becomes one half, the reflectance is raised
// to the strength, and the two are multiplied back together. Single-precision
// floating point throughout.
#include <opencv2/core.hpp>
#include <string>

// Blur radii for a picture width; radius r is a (2r + 1)-sample Gaussian
// kernel with standard deviation r. 1280 pixels give 3, 32 and 96.
struct DefogRadii {
  int r1 = 0;  // ~1% of the width
  int r2 = 0;  // ~10%
  int r3 = 0;  // ~30%
};
DefogRadii DefogBlurRadii(int width);

// How the blurs are made: directly (the kernels' taps, cost growing with
// the radii), in the frequency domain (cost growing with the picture's size
// only), or whichever of the two costs less for this picture. The results
// agree to float rounding.
enum class DefogBlurForm { Cheaper, Direct, Spectral };

// The largest picture defog takes: 100 megapixels. Its working images take
// about 50 bytes a pixel.
constexpr long long kDefogPixelLimit = 100'000'000;
// Why a picture of this size is not defogged (empty when it is): a null or
// empty size, or one beyond kDefogPixelLimit.
std::string DefogSizeFault(int width, int height);

// picture: 8-bit samples, 3 channels (blue, green, red) or 4 (the fourth is
// ignored). strength: the reflectance exponent, 1..15 from the dialog.
// Result: 3-channel 32-bit float (blue, green, red), values around 0..1.
// A picture whose green samples are all 255 has no usable illumination level;
// it comes back unchanged (samples / 255). Any other input type, an empty
// picture or one with a DefogSizeFault gives an empty result.
cv::Mat Defog(const cv::Mat& picture, double strength,
              DefogBlurForm form = DefogBlurForm::Cheaper);

// The defog result as 8-bit blue, green, red: x 255, rounded and saturated.
cv::Mat DefogTo8Bit(const cv::Mat& output);
