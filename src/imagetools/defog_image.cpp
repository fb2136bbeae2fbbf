/*
 * Carries a picture from Qt to OpenCV, through the defog and back, copying the pixels at both
 * crossings so that neither side depends on the other's buffer.
 */
#include "imagetools/defog_image.h"

#include "imagetools/defog.h"

cv::Mat BgrFromImage(const QImage& image) {
  if (image.isNull()) return {};
  // Blue, green, red bytes in memory whatever the machine's byte order.
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  const cv::Mat view(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                     static_cast<std::size_t>(bgr.bytesPerLine()));
  // The view only borrows the pixels of bgr, which is destroyed on return, so the caller must get
  // a clone.
  return view.clone();
}

QImage ImageFromBgr(const cv::Mat& bgr) {
  if (bgr.empty() || bgr.type() != CV_8UC3) return {};
  const QImage view(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step),
                    QImage::Format_BGR888);
  return view.copy();
}

QImage DefogImage(const QImage& picture, double strength) {
  if (!DefogSizeFault(picture.width(), picture.height()).empty()) return {};
  return ImageFromBgr(DefogTo8Bit(Defog(BgrFromImage(picture), strength)));
}
