#pragma once
// The illumination estimate of defog computed in the frequency domain: the
// same three Gaussian blurs with the same reflecting border as the direct
// form, at a cost that depends on the picture's size, not on the radii.
#include <opencv2/core.hpp>

#include "imagetools/defog.h"

// The periodic plane the spectral form works on: the picture extended by the
// widest radius (at most one side's length less one) on every side, rounded
// up to a size the FFT handles quickly.
struct DefogSpectralShape {
  int padX = 0;
  int padY = 0;
  cv::Size size;
};
DefogSpectralShape DefogSpectralShapeFor(cv::Size size, const DefogRadii& radii);

// channels: CV_32FC3. Result: CV_32FC3 of the same size,
// (blur_r1 + blur_r2 + blur_r3) / 3 of each channel.
cv::Mat DefogSpectralIllumination(const cv::Mat& channels, const DefogRadii& radii);
