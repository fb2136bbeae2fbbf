#include "imagetools/defog_blur.h"

#include <algorithm>
#include <array>
#include <opencv2/imgproc.hpp>
#include <vector>

// The blurs are separable and symmetric: each output sample is the centre
// weight times the centre sample plus, for every distance k, weight k times
// the sum of the two samples at distance k. Summing the pair before weighting
// halves the multiplications of the straightforward form. Each row is blurred
// vertically (across rows), then horizontally, for all three kernels and all
// three interleaved channels at once; rows are independent, so bands of rows go
// to the library's worker threads.
//
// The inner loops are plain element loops that the compiler vectorizes; on
// x86-64 they are also built for AVX2 + FMA and picked at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROAVIX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ROAVIX_VECTOR_CLONES
#endif

namespace {

// Elements per inner-loop chunk: the chunk of the output row stays in the
// first-level cache while the kernel's rows stream past it.
constexpr int kChunk = 1024;

struct Kernel {
  int radius = 0;
  std::vector<float> weights;  // weights[0] at the centre, weights[k] at distance k
};

Kernel MakeKernel(int radius) {
  Kernel kernel;
  kernel.radius = radius;
  // The same single-precision weights that cv::GaussianBlur uses for float images.
  const cv::Mat k = cv::getGaussianKernel(2 * radius + 1, radius, CV_32F);
  for (int i = 0; i <= radius; ++i) kernel.weights.push_back(k.at<float>(radius + i));
  return kernel;
}

// out[i] = w[0] * centre[i] + sum over k of w[k] * (up[k][i] + down[k][i]).
ROAVIX_VECTOR_CLONES
void VerticalSum(float* __restrict out, const float* __restrict centre, const float* const* up,
                 const float* const* down,
                 const float* w, int radius, int n) {
  for (int x0 = 0; x0 < n; x0 += kChunk) {
    const int len = std::min(kChunk, n - x0);
    float* o = out + x0;
    const float* c = centre + x0;
    const float w0 = w[0];
    for (int i = 0; i < len; ++i) o[i] = w0 * c[i];
    for (int k = 1; k <= radius; ++k) {
      const float* __restrict a = up[k] + x0;
      const float* __restrict b = down[k] + x0;
      const float wk = w[k];
      for (int i = 0; i < len; ++i) o[i] += wk * (a[i] + b[i]);
    }
  }
}

// out[i] = w[0] * p[i] + sum over k of w[k] * (p[i - k*step] + p[i + k*step]);
// p has radius * step valid elements before and after its n.
ROAVIX_VECTOR_CLONES
void HorizontalSum(float* __restrict out, const float* __restrict p, const float* w, int radius, int step, int n) {
  for (int x0 = 0; x0 < n; x0 += kChunk) {
    const int len = std::min(kChunk, n - x0);
    float* o = out + x0;
    const float* c = p + x0;
    const float w0 = w[0];
    for (int i = 0; i < len; ++i) o[i] = w0 * c[i];
    for (int k = 1; k <= radius; ++k) {
      const float* a = c - k * step;
      const float* b = c + k * step;
      const float wk = w[k];
      for (int i = 0; i < len; ++i) o[i] += wk * (a[i] + b[i]);
    }
  }
}

ROAVIX_VECTOR_CLONES
void AddInto(float* __restrict sum, const float* __restrict add, int n) {
  for (int i = 0; i < n; ++i) sum[i] += add[i];
}

}  // namespace

cv::Mat DefogIllumination(const cv::Mat& channels, const DefogRadii& radii) {
  CV_Assert(channels.type() == CV_32FC3);
  const int rows = channels.rows, cols = channels.cols, cn = 3;
  const int n = cols * cn;
  const std::array<Kernel, 3> kernels = {MakeKernel(radii.r1), MakeKernel(radii.r2),
                                         MakeKernel(radii.r3)};
  const int widest = std::max({radii.r1, radii.r2, radii.r3});
  cv::Mat illumination(channels.size(), CV_32FC3);

  auto band = [&](const cv::Range& range) {
    std::vector<const float*> up(widest + 1), down(widest + 1);
    // One vertically blurred row with room for the horizontal border.
    std::vector<float> padded((cols + 2 * widest) * cn);
    std::vector<float> blurred(n), sum(n);
    for (int y = range.start; y < range.end; ++y) {
      for (std::size_t b = 0; b < kernels.size(); ++b) {
        const Kernel& kernel = kernels[b];
        const int r = kernel.radius;
        for (int k = 1; k <= r; ++k) {
          up[k] = channels.ptr<float>(cv::borderInterpolate(y - k, rows, cv::BORDER_REFLECT_101));
          down[k] = channels.ptr<float>(cv::borderInterpolate(y + k, rows, cv::BORDER_REFLECT_101));
        }
        float* row = padded.data() + r * cn;
        VerticalSum(row, channels.ptr<float>(y), up.data(), down.data(), kernel.weights.data(), r, n);
        for (int x = 1; x <= r; ++x) {
          const int left = cv::borderInterpolate(-x, cols, cv::BORDER_REFLECT_101);
          const int right = cv::borderInterpolate(cols - 1 + x, cols, cv::BORDER_REFLECT_101);
          for (int c = 0; c < cn; ++c) {
            row[-x * cn + c] = row[left * cn + c];
            row[(cols - 1 + x) * cn + c] = row[right * cn + c];
          }
        }
        HorizontalSum(b == 0 ? sum.data() : blurred.data(), row, kernel.weights.data(), r, cn, n);
        if (b != 0) AddInto(sum.data(), blurred.data(), n);
      }
      float* out = illumination.ptr<float>(y);
      for (int i = 0; i < n; ++i) out[i] = sum[i] / 3.0f;
    }
  };
  // Bands of a few rows: enough of them to balance the threads, few enough
  // that the row buffers are made rarely.
  cv::parallel_for_(cv::Range(0, rows), band, std::max(1, std::min(rows, cv::getNumThreads() * 4)));
  return illumination;
}
