#pragma once
// Defog between Qt images and OpenCV matrices.
#include <QImage>
#include <opencv2/core.hpp>

// A deep copy of the picture as 8-bit blue, green, red (CV_8UC3); empty for
// a null image.
cv::Mat BgrFromImage(const QImage& image);
// A deep copy of 8-bit blue, green, red samples as an image; null for any
// other matrix type.
QImage ImageFromBgr(const cv::Mat& bgr);

// The picture defogged at this strength, as 24-bit samples (x 255,
// saturated); null for a null picture and for one with a DefogSizeFault.
QImage DefogImage(const QImage& picture, double strength);
