#include "imagetools/defog_spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

// The three blurs are linear, so their average is one convolution with the
// average of the three kernels; that is done by FFT, once per channel: the
// channel, extended by the reflecting border by the widest radius, times the
// averaged kernel's spectrum. The cost depends on the picture's size only.
//
// The reflecting border (without repeating the edge sample) makes a row of
// length n into a periodic signal of period 2(n - 1). A kernel wider than the
// row therefore acts like the kernel folded onto one period: the weights at
// distances that land on the same sample of the period add up. Folding keeps
// every kernel within n - 1 samples of its centre, so the padding never needs
// more than one reflection, and a short side (a 65536 x 64 picture) stays as
// cheap as its size.

namespace {

// A symmetric kernel along one side: weights[d] at distances -R..R, stored
// at d + R.
struct SideKernel {
  int radius = 0;
  std::vector<double> weights;
};

// The (2r + 1)-sample Gaussian of deviation r (the same single-precision
// weights as cv::GaussianBlur), folded for a side of `length` samples.
SideKernel Folded(int r, int length) {
  const cv::Mat g = cv::getGaussianKernel(2 * r + 1, r, CV_32F);
  SideKernel kernel;
  if (length < 2) {
    // One sample: every tap reads it.
    kernel.weights.assign(1, cv::sum(g)[0]);
    return kernel;
  }
  const int edge = length - 1;
  if (r <= edge) {
    kernel.radius = r;
    for (int d = -r; d <= r; ++d) kernel.weights.push_back(g.at<float>(d + r));
    return kernel;
  }
  // Distance d reads the same sample as d' = d mod 2(n - 1), taken in
  // -(n - 1) .. n - 2; the distance -(n - 1) is also n - 1, and its weight is
  // shared between the two to keep the kernel symmetric.
  const int period = 2 * edge;
  kernel.radius = edge;
  kernel.weights.assign(2 * edge + 1, 0.0);
  for (int d = -r; d <= r; ++d) {
    int folded = ((d + edge) % period + period) % period - edge;
    kernel.weights[folded + edge] += g.at<float>(d + r);
  }
  const double shared = kernel.weights[0] / 2;
  kernel.weights[0] = shared;
  kernel.weights[2 * edge] += shared;
  return kernel;
}

// The spectrum of a symmetric kernel on a periodic side of `length`
// samples: real, one value for each frequency 0 .. length / 2.
std::vector<double> SideSpectrum(const SideKernel& kernel, int length) {
  cv::Mat line = cv::Mat::zeros(1, length, CV_64F);
  auto* samples = line.ptr<double>();
  for (int d = -kernel.radius; d <= kernel.radius; ++d)
    samples[(d + length) % length] += kernel.weights[d + kernel.radius];
  cv::Mat packed;
  cv::dft(line, packed);
  // Packed: frequency 0, then real and imaginary parts of 1, 2, ... (and the
  // real frequency length / 2 last for an even length).
  const double* p = packed.ptr<double>();
  std::vector<double> spectrum(length / 2 + 1);
  spectrum[0] = p[0];
  for (int u = 1; u <= length / 2; ++u) spectrum[u] = p[2 * u - 1];
  return spectrum;
}

}  // namespace

DefogSpectralShape DefogSpectralShapeFor(cv::Size size, const DefogRadii& radii) {
  const int widest = std::max({radii.r1, radii.r2, radii.r3});
  DefogSpectralShape shape;
  shape.padX = std::min(widest, std::max(0, size.width - 1));
  shape.padY = std::min(widest, std::max(0, size.height - 1));
  shape.size = cv::Size(cv::getOptimalDFTSize(size.width + 2 * shape.padX),
                        cv::getOptimalDFTSize(size.height + 2 * shape.padY));
  return shape;
}

cv::Mat DefogSpectralIllumination(const cv::Mat& channels, const DefogRadii& radii) {
  CV_Assert(channels.type() == CV_32FC3);
  const int rows = channels.rows, cols = channels.cols;
  const DefogSpectralShape shape = DefogSpectralShapeFor(channels.size(), radii);
  const int width = shape.size.width, height = shape.size.height;

  // The averaged kernel's spectrum, made from the sides' spectra.
  std::array<std::vector<double>, 3> spectrumX, spectrumY;
  const int radiusOf[3] = {radii.r1, radii.r2, radii.r3};
  for (int i = 0; i < 3; ++i) {
    spectrumX[i] = SideSpectrum(Folded(radiusOf[i], cols), width);
    spectrumY[i] = SideSpectrum(Folded(radiusOf[i], rows), height);
  }
  auto kernelAt = [&](int v, int u) {
    v = std::min(v, height - v);
    u = std::min(u, width - u);
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += spectrumX[i][u] * spectrumY[i][v];
    return static_cast<float>(sum / 3.0);
  };
  // OpenCV's packed layout of a real plane's spectrum: the first column (and
  // the last, for an even width) holds the packed spectrum of a real column:
  // frequency 0, then real and imaginary parts of 1, 2, ...; every other
  // column pair holds the real and imaginary part of frequency (x + 1) / 2
  // of row frequency y. The kernel's spectrum is real, so both parts of a
  // pair are multiplied by the same factor.
  cv::Mat kernelFactors(shape.size, CV_32F);
  for (int y = 0; y < height; ++y) {
    float* line = kernelFactors.ptr<float>(y);
    const int packedV = (y + 1) / 2;
    for (int x = 0; x < width; ++x) {
      const bool packedColumn = x == 0 || (width % 2 == 0 && x == width - 1);
      line[x] = packedColumn ? kernelAt(packedV, x == 0 ? 0 : width / 2) : kernelAt(y, (x + 1) / 2);
    }
  }

  cv::Mat illumination(channels.size(), CV_32FC3);
  const cv::Rect inner(shape.padX, shape.padY, cols, rows);
  auto blurChannel = [&](int k) {
    cv::Mat channel;
    cv::extractChannel(channels, channel, k);
    cv::Mat padded = cv::Mat::zeros(shape.size, CV_32F);
    cv::Mat used = padded(cv::Rect(0, 0, cols + 2 * shape.padX, rows + 2 * shape.padY));
    cv::copyMakeBorder(channel, used, shape.padY, shape.padY, shape.padX, shape.padX,
                       cv::BORDER_REFLECT_101);
    channel.release();
    cv::Mat spectrum, blurred;
    // Rows past the padded picture are zero going in; rows past the picture
    // are not needed coming out. (OpenCV takes that hint for planes of more
    // than one row and column only.)
    const bool plane = width > 1 && height > 1;
    cv::dft(padded, spectrum, 0, plane ? used.rows : 0);
    padded.release();
    spectrum = spectrum.mul(kernelFactors);
    cv::dft(spectrum, blurred, cv::DFT_INVERSE | cv::DFT_REAL_OUTPUT | cv::DFT_SCALE,
            plane ? shape.padY + rows : 0);
    const int fromTo[] = {0, k};
    const cv::Mat source = blurred(inner);
    cv::mixChannels(&source, 1, &illumination, 1, fromTo, 1);
  };
  // The channels run side by side unless their planes are large; each
  // channel's planes are about 8 bytes a padded pixel.
  constexpr double kParallelLimit = 32.0 * 1024 * 1024;
  if (double(width) * height <= kParallelLimit) {
    cv::parallel_for_(cv::Range(0, 3), [&](const cv::Range& range) {
      for (int k = range.start; k < range.end; ++k) blurChannel(k);
    });
  } else {
    for (int k = 0; k < 3; ++k) blurChannel(k);
  }
  return illumination;
}
