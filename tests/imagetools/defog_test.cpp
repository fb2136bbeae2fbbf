#include "imagetools/defog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <opencv2/imgproc.hpp>

#include "imagetools/defog_blur.h"
#include "imagetools/defog_image.h"
#include "imagetools/foggy_scene.h"
#include "support/test_paths.h"

namespace {

// Samples of two 8-bit pictures that differ, and the largest difference.
struct Agreement {
  double offShare = 0;  // share of samples that differ at all
  int largest = 0;
};

Agreement Compare(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  double largest = 0;
  cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
  return {double(cv::countNonZero(diff.reshape(1))) / double(diff.total() * diff.channels()),
          int(largest)};
}

cv::Mat Noise(cv::Size size, int type, unsigned seed) {
  cv::Mat m(size, type);
  cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
  return m;
}

TEST(DefogRadii, FollowTheWidth) {
  struct Case {
    int width, r1, r2, r3;
  };
  for (const Case& c :
       {Case{1280, 3, 32, 96}, Case{640, 2, 16, 48}, Case{101, 1, 3, 8}, Case{100, 0, 3, 8},
        Case{99, 0, 3, 8}, Case{64, 0, 2, 5}, Case{1, 0, 0, 0}}) {
    const DefogRadii r = DefogBlurRadii(c.width);
    EXPECT_EQ(r.r1, c.r1) << c.width;
    EXPECT_EQ(r.r2, c.r2) << c.width;
    EXPECT_EQ(r.r3, c.r3) << c.width;
  }
}

TEST(Defog, UniformPicturesMoveToMidGrey) {
  // Black: every sample is 1/256 and every reflectance 1, so the output is
  // (1/256)^(ln 0.5 / ln(1/256)) = 0.5. Sample 127 is exactly 0.5 already:
  // g = 1 keeps that level whatever the strength.
  for (int sample : {0, 127}) {
    for (double strength : {1.0, 5.0, 15.0}) {
      const cv::Mat picture(90, 160, CV_8UC3, cv::Scalar::all(sample));
      const cv::Mat out = Defog(picture, strength);
      ASSERT_EQ(out.type(), CV_32FC3);
      ASSERT_EQ(out.size(), picture.size());
      double low = 0, high = 0;
      cv::minMaxLoc(out.reshape(1), &low, &high);
      EXPECT_NEAR(low, 0.5, 1e-5) << sample << " at " << strength;
      EXPECT_NEAR(high, 0.5, 1e-5) << sample << " at " << strength;
    }
  }
}

TEST(Defog, StrengthOneKeepsTheReflectance) {
  // Green at 127 everywhere gives a green illumination of exactly 0.5, so g = 1
  // and the illumination stays; at strength 1 the reflectance does too, and the
  // output is the picture's own (sample + 1) / 256 even where blue and red vary.
  cv::Mat picture = Noise({200, 120}, CV_8UC3, 3);
  cv::GaussianBlur(picture, picture, cv::Size(5, 5), 2);
  cv::Mat green(picture.size(), CV_8U, cv::Scalar(127));
  cv::insertChannel(green, picture, 1);
  cv::Mat channels;
  picture.convertTo(channels, CV_32F, 1.0 / 256, 1.0 / 256);

  EXPECT_LT(cv::norm(Defog(picture, 1), channels, cv::NORM_INF), 1e-5);
  // A higher strength raises the reflectance: the detail grows.
  EXPECT_GT(cv::norm(Defog(picture, 5), channels, cv::NORM_INF), 0.05);
}

TEST(Defog, SaturatedGreenComesBackUnchanged) {
  cv::Mat picture = Noise({120, 80}, CV_8UC3, 5);
  cv::Mat green(picture.size(), CV_8U, cv::Scalar(255));
  cv::insertChannel(green, picture, 1);
  const cv::Mat out = Defog(picture, 5);
  ASSERT_EQ(out.type(), CV_32FC3);
  EXPECT_EQ(Compare(DefogTo8Bit(out), picture).largest, 0);
}

TEST(Defog, FourthChannelIsIgnored) {
  const cv::Mat bgr = MakeFoggyScene(320, 180);
  cv::Mat bgra;
  cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
  cv::Mat alpha = Noise(bgr.size(), CV_8U, 9);
  cv::insertChannel(alpha, bgra, 3);
  const cv::Mat out3 = Defog(bgr, 5), out4 = Defog(bgra, 5);
  ASSERT_EQ(out4.type(), CV_32FC3);
  EXPECT_EQ(cv::norm(out3, out4, cv::NORM_INF), 0.0);
}

TEST(Defog, RefusesOtherPictureTypes) {
  for (const cv::Mat& picture :
       {cv::Mat(), cv::Mat(10, 10, CV_8UC1, cv::Scalar(9)), cv::Mat(10, 10, CV_8UC2, cv::Scalar(9)),
        cv::Mat(10, 10, CV_16UC3, cv::Scalar(9)), cv::Mat(10, 10, CV_32FC3, cv::Scalar(0.5))})
    EXPECT_TRUE(Defog(picture, 5).empty()) << picture.type();
}

TEST(DefogImage, KeepsTheChannelOrder) {
  // Only the green channel sets the illumination exponent, so a swap of blue,
  // green and red anywhere on the way in or out changes the result.
  const cv::Mat bgr = MakeFoggyScene(160, 90, 4);
  QImage picture(bgr.cols, bgr.rows, QImage::Format_RGB32);
  for (int y = 0; y < bgr.rows; ++y)
    for (int x = 0; x < bgr.cols; ++x) {
      const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
      picture.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  const cv::Mat expected = DefogTo8Bit(Defog(bgr, 5));
  const QImage out = DefogImage(picture, 5);
  ASSERT_EQ(out.size(), picture.size());
  int mismatches = 0;
  for (int y = 0; y < bgr.rows; ++y)
    for (int x = 0; x < bgr.cols; ++x) {
      const cv::Vec3b e = expected.at<cv::Vec3b>(y, x);
      const QRgb o = out.pixel(x, y);
      mismatches += qBlue(o) != e[0] || qGreen(o) != e[1] || qRed(o) != e[2];
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(DefogImage(QImage(), 5).isNull());
}

// The formula computed separately, with Python's OpenCV and numpy blurring
// each channel with GaussianBlur, on the same pictures.
class DefogReference : public ::testing::Test {
 protected:
  static std::vector<cv::Mat> Reference(const cv::Mat& picture, const std::vector<int>& strengths) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString in = dir.filePath("picture.raw");
    QFile file(in);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const cv::Mat packed = picture.clone();
    file.write(reinterpret_cast<const char*>(packed.data),
               qint64(packed.total() * packed.elemSize()));
    file.close();

    QStringList args = {TestSourceDir() + "/tests/imagetools/defog_reference.py", in,
                        QString::number(picture.cols), QString::number(picture.rows), dir.path()};
    for (int s : strengths) args << QString::number(s);
    QProcess python;
    python.start(ROAVIX_DEBIAN_PYTHON, args);
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    std::vector<cv::Mat> outs;
    for (int s : strengths) {
      QFile result(dir.filePath(QString("defog_%1.raw").arg(s)));
      EXPECT_TRUE(result.open(QIODevice::ReadOnly)) << s;
      const QByteArray bytes = result.readAll();
      cv::Mat out(picture.size(), CV_8UC3);
      EXPECT_EQ(std::size_t(bytes.size()), out.total() * out.elemSize()) << s;
      std::memcpy(out.data, bytes.constData(),
                  std::min<std::size_t>(bytes.size(), out.total() * 3));
      outs.push_back(out);
    }
    return outs;
  }
};

TEST_F(DefogReference, SameEightBitOutput) {
  const std::vector<int> strengths = {1, 5, 15};
  // A full-width dash-camera picture, one narrower than 100 pixels (the first
  // blur is a plain copy), one whose wide kernels outgrow its height, and
  // single rows and columns.
  for (const cv::Size size : {cv::Size(1280, 720), cv::Size(64, 40), cv::Size(333, 21),
                              cv::Size(333, 1), cv::Size(1, 9), cv::Size(2, 2)}) {
    const cv::Mat picture = MakeFoggyScene(size.width, size.height, 11);
    const std::vector<cv::Mat> expected = Reference(picture, strengths);
    ASSERT_EQ(expected.size(), strengths.size());
    for (std::size_t i = 0; i < strengths.size(); ++i) {
      const Agreement a = Compare(DefogTo8Bit(Defog(picture, strengths[i])), expected[i]);
      EXPECT_LE(a.largest, 1) << size << " at strength " << strengths[i];
      EXPECT_LE(a.offShare, 0.001) << size << " at strength " << strengths[i];
    }
  }
}

// The frequency-domain blur against the direct one: the same illumination to
// float rounding, and the same 8-bit result within one level on at most 0.1 %
// of the samples. The sizes include single rows and columns and pictures
// whose kernels outgrow their height (the kernel folds at the border).
TEST(DefogForms, SpectralAgreesWithDirect) {
  for (const cv::Size size : {cv::Size(1280, 720), cv::Size(640, 480), cv::Size(64, 40),
                              cv::Size(333, 21), cv::Size(2000, 3), cv::Size(333, 1),
                              cv::Size(1, 9), cv::Size(1, 1), cv::Size(2, 2), cv::Size(7, 500)}) {
    // Thin pictures of the scene can be one flat colour, whose result lies
    // exactly between two levels (mid grey): noise instead.
    const cv::Mat picture = std::min(size.width, size.height) < 8
                                ? Noise(size, CV_8UC3, 7)
                                : MakeFoggyScene(size.width, size.height, 5);
    cv::Mat channels;
    picture.convertTo(channels, CV_32F, 1.0 / 256, 1.0 / 256);
    const DefogRadii radii = DefogBlurRadii(size.width);
    const cv::Mat direct = DefogIllumination(channels, radii, DefogBlurForm::Direct);
    const cv::Mat spectral = DefogIllumination(channels, radii, DefogBlurForm::Spectral);
    ASSERT_EQ(spectral.size(), size);
    ASSERT_EQ(spectral.type(), CV_32FC3);
    EXPECT_LT(cv::norm(direct, spectral, cv::NORM_INF), 2e-5) << size;
    for (const int strength : {1, 5, 15}) {
      const Agreement a = Compare(DefogTo8Bit(Defog(picture, strength, DefogBlurForm::Direct)),
                                  DefogTo8Bit(Defog(picture, strength, DefogBlurForm::Spectral)));
      EXPECT_LE(a.largest, 1) << size << " at strength " << strength;
      EXPECT_LE(a.offShare, 0.001) << size << " at strength " << strength;
    }
  }
}

// Wide pictures take the spectral form, whose cost does not grow with the
// radius; the dash camera's own pictures keep the direct one (on any number
// of worker threads).
TEST(DefogForms, TheCheaperFormFollowsTheShape) {
  struct Case {
    cv::Size size;
    DefogBlurForm form;
  };
  const int threads = cv::getNumThreads();
  for (const int t : {1, 4, 16}) {
    cv::setNumThreads(t);
    for (const Case& c : {Case{{1280, 720}, DefogBlurForm::Direct}, Case{{320, 180}, DefogBlurForm::Direct},
                          Case{{65536, 64}, DefogBlurForm::Spectral},
                          Case{{16384, 1}, DefogBlurForm::Spectral}})
      EXPECT_EQ(DefogCheaperForm(c.size, DefogBlurRadii(c.size.width)), c.form) << c.size << " on " << t;
  }
  cv::setNumThreads(threads);
}

TEST(DefogSize, PicturesBeyondOneHundredMegapixelsAreRefused) {
  struct Case {
    int width, height;
    const char* fault;  // a part of the message, or "" for none
  };
  for (const Case& c : {Case{1280, 720, ""}, Case{10000, 10000, ""}, Case{100000000, 1, ""},
                        Case{10001, 10000, "10001 x 10000 pixels; defog takes at most 100 megapixels"},
                        Case{65536, 65536, "at most 100 megapixels"},
                        Case{2147483647, 2147483647, "at most 100 megapixels"},
                        Case{0, 10, "empty"}, Case{10, -1, "empty"}}) {
    const std::string fault = DefogSizeFault(c.width, c.height);
    if (*c.fault == 0)
      EXPECT_TRUE(fault.empty()) << c.width << "x" << c.height << ": " << fault;
    else
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.width << "x" << c.height << ": " << fault;
  }
}

}  // namespace
