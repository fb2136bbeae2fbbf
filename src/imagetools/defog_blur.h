#pragma once
// The illumination estimate of defog: per channel, the average of the three
// Gaussian blurs of DefogRadii, with the reflecting border that does not
// repeat the edge sample (OpenCV's default). All channels are blurred
// together, on the library's worker threads.
#include <opencv2/core.hpp>

#include "imagetools/defog.h"

// channels: CV_32FC3. Result: CV_32FC3 of the same size,
// (blur_r1 + blur_r2 + blur_r3) / 3 of each channel. The two forms agree to
// float rounding.
cv::Mat DefogIllumination(const cv::Mat& channels, const DefogRadii& radii,
                          DefogBlurForm form = DefogBlurForm::Cheaper);

// The form that DefogBlurForm::Cheaper takes for a picture of this size.
DefogBlurForm DefogCheaperForm(cv::Size size, const DefogRadii& radii);
