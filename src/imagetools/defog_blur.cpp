#include "imagetools/defog_blur.h"

#include "imagetools/defog_spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <vector>

// The blurs are separable: all three interleaved channels are blurred
// together, first along the rows (each row on its own), then across them in
// tiles small enough that the rows a tile reads stay in the second-level cache.
// Along a row the kernel's symmetry is used: each output is the centre weight
// times the centre sample plus, for every distance k, weight k times the sum of
// the two samples at distance k, which halves the multiplications. Across the
// rows, memory reads are what cost: four output rows are made together, so each
// input row is read once for all four. Bands of rows, and then tiles, go to the
// library's worker threads.
//
// The inner loops work on blocks of 16 or 32 floats with the compiler's vector
// types; on x86-64 they are built both for the baseline and for AVX2 + FMA,
// and the loader picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROAVIX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ROAVIX_VECTOR_CLONES
#endif

namespace {

// A tile of the pass across rows: 256 floats wide and 32 rows high (a multiple
// of the four rows made at once). With the widest kernel (193 rows at 1280
// pixels) it reads about 230 KiB.
constexpr int kTileWidth = 256;
constexpr int kTileRows = 32;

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

// Row y of the picture, reflected at the top and bottom edges.
const float* RowAt(const cv::Mat& picture, int y) {
  return picture.ptr<float>(cv::borderInterpolate(y, picture.rows, cv::BORDER_REFLECT_101));
}

// Eight floats; Load8 and Store8 take any float address, aligned or not.
typedef float Floats8 __attribute__((vector_size(32)));
typedef float UnalignedFloats8 __attribute__((vector_size(32), aligned(4), may_alias));
#define Load8(p) (*reinterpret_cast<const UnalignedFloats8*>(p))
#define Store8(p, v) (*reinterpret_cast<UnalignedFloats8*>(p) = (v))

// out[i] = w[0] * centre[i] + sum over k of w[k] * (lo[k][i] + hi[k][i]), for
// i < n. Blocks of 32 outputs keep their sums in registers over all the taps.
ROAVIX_VECTOR_CLONES
void SymmetricSum(float* __restrict out, const float* __restrict centre, const float* const* lo,
                  const float* const* hi, const float* w, int radius, int n) {
  const float w0 = w[0];
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    Floats8 s0 = w0 * Load8(centre + i), s1 = w0 * Load8(centre + i + 8);
    Floats8 s2 = w0 * Load8(centre + i + 16), s3 = w0 * Load8(centre + i + 24);
    for (int k = 1; k <= radius; ++k) {
      const float* a = lo[k] + i;
      const float* b = hi[k] + i;
      const float wk = w[k];
      s0 += wk * (Load8(a) + Load8(b));
      s1 += wk * (Load8(a + 8) + Load8(b + 8));
      s2 += wk * (Load8(a + 16) + Load8(b + 16));
      s3 += wk * (Load8(a + 24) + Load8(b + 24));
    }
    Store8(out + i, s0);
    Store8(out + i + 8, s1);
    Store8(out + i + 16, s2);
    Store8(out + i + 24, s3);
  }
  for (; i < n; ++i) {
    float sum = w0 * centre[i];
    for (int k = 1; k <= radius; ++k) sum += w[k] * (lo[k][i] + hi[k][i]);
    out[i] = sum;
  }
}

// Four rows of the pass across rows at once, each input row loaded once for
// all four: out[m][i] = sum over t in 0..2r+3 of shifted[t + 3 - m] * in[t][i],
// where in[t] is input row (y - r + t) for output rows y .. y + 3, and
// shifted[t + 3] holds the weight w[|t - r|] (zero outside 0..2r).
ROAVIX_VECTOR_CLONES
void ColumnSums4(float* const* out, const float* const* in, const float* shifted, int radius,
                 int n) {
  const int taps = 2 * radius + 4;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Floats8 s00 = {}, s01 = {}, s10 = {}, s11 = {}, s20 = {}, s21 = {}, s30 = {}, s31 = {};
    for (int t = 0; t < taps; ++t) {
      const Floats8 a0 = Load8(in[t] + i), a1 = Load8(in[t] + i + 8);
      const float w0 = shifted[t + 3], w1 = shifted[t + 2], w2 = shifted[t + 1], w3 = shifted[t];
      s00 += w0 * a0;
      s01 += w0 * a1;
      s10 += w1 * a0;
      s11 += w1 * a1;
      s20 += w2 * a0;
      s21 += w2 * a1;
      s30 += w3 * a0;
      s31 += w3 * a1;
    }
    Store8(out[0] + i, s00);
    Store8(out[0] + i + 8, s01);
    Store8(out[1] + i, s10);
    Store8(out[1] + i + 8, s11);
    Store8(out[2] + i, s20);
    Store8(out[2] + i + 8, s21);
    Store8(out[3] + i, s30);
    Store8(out[3] + i + 8, s31);
  }
  for (; i < n; ++i)
    for (int m = 0; m < 4; ++m) {
      float sum = 0;
      for (int t = 0; t < taps; ++t) sum += shifted[t + 3 - m] * in[t][i];
      out[m][i] = sum;
    }
}

// What one step of the FFT (n log2 n steps for n samples) costs against one
// vector multiply-add of the direct form, on one thread: about 13 to 28 from
// 640 x 480 to 4000 x 3000 on an AVX2 machine.
constexpr double kSpectralStepCost = 24.0;
// The spectral form runs its three channels side by side, no more.
constexpr int kSpectralThreads = 3;

ROAVIX_VECTOR_CLONES
void AddInto(float* __restrict sum, const float* __restrict add, int n) {
  for (int i = 0; i < n; ++i) sum[i] += add[i];
}

cv::Mat DirectIllumination(const cv::Mat& channels, const DefogRadii& radii) {
  const int rows = channels.rows, cols = channels.cols, cn = 3;
  const int n = cols * cn;
  const std::array<Kernel, 3> kernels = {MakeKernel(radii.r1), MakeKernel(radii.r2),
                                         MakeKernel(radii.r3)};
  const int threads = std::max(1, cv::getNumThreads());
  const int strips = (n + kTileWidth - 1) / kTileWidth;
  const int bands = (rows + kTileRows - 1) / kTileRows;

  cv::Mat illumination(channels.size(), CV_32FC3);
  cv::Mat alongRows(channels.size(), CV_32FC3);  // one kernel's blur along the rows
  for (std::size_t b = 0; b < kernels.size(); ++b) {
    const Kernel& kernel = kernels[b];
    const int r = kernel.radius;
    const bool first = b == 0, last = b + 1 == kernels.size();

    auto alongTheRows = [&](const cv::Range& range) {
      std::vector<float> padded((cols + 2 * r) * cn);
      std::vector<const float*> left(r + 1), right(r + 1);
      float* row = padded.data() + r * cn;
      for (int k = 1; k <= r; ++k) {
        left[k] = row - k * cn;
        right[k] = row + k * cn;
      }
      for (int y = range.start; y < range.end; ++y) {
        const float* source = channels.ptr<float>(y);
        std::copy(source, source + n, row);
        for (int x = 1; x <= r; ++x) {
          const int before = cv::borderInterpolate(-x, cols, cv::BORDER_REFLECT_101);
          const int after = cv::borderInterpolate(cols - 1 + x, cols, cv::BORDER_REFLECT_101);
          for (int c = 0; c < cn; ++c) {
            row[-x * cn + c] = source[before * cn + c];
            row[(cols - 1 + x) * cn + c] = source[after * cn + c];
          }
        }
        SymmetricSum(alongRows.ptr<float>(y), row, left.data(), right.data(), kernel.weights.data(),
                     r, n);
      }
    };
    cv::parallel_for_(cv::Range(0, rows), alongTheRows, std::max(1, std::min(rows, threads * 4)));

    // Across the rows, tile by tile and four rows at a time, summed into the
    // illumination; the third kernel's pass turns the sum into the average.
    std::vector<float> shifted(2 * r + 7, 0.0f);
    for (int t = 0; t <= 2 * r; ++t) shifted[t + 3] = kernel.weights[std::abs(t - r)];
    auto acrossTheRows = [&](const cv::Range& range) {
      std::vector<const float*> in(2 * r + 4);
      std::vector<float> blurred(4 * kTileWidth);
      float* const sums[4] = {blurred.data(), blurred.data() + kTileWidth,
                              blurred.data() + 2 * kTileWidth, blurred.data() + 3 * kTileWidth};
      for (int t = range.start; t < range.end; ++t) {
        const int x0 = (t % strips) * kTileWidth, len = std::min(kTileWidth, n - x0);
        const int y0 = (t / strips) * kTileRows, y1 = std::min(rows, y0 + kTileRows);
        for (int y = y0; y < y1; y += 4) {
          for (int j = 0; j < 2 * r + 4; ++j) in[j] = RowAt(alongRows, y - r + j) + x0;
          ColumnSums4(sums, in.data(), shifted.data(), r, len);
          for (int m = 0; m < 4 && y + m < y1; ++m) {
            float* out = illumination.ptr<float>(y + m) + x0;
            if (first)
              std::copy(sums[m], sums[m] + len, out);
            else
              AddInto(out, sums[m], len);
            if (last)
              for (int i = 0; i < len; ++i) out[i] /= 3.0f;
          }
        }
      }
    };
    cv::parallel_for_(cv::Range(0, strips * bands), acrossTheRows,
                      std::max(1, std::min(strips * bands, threads * 4)));
  }
  return illumination;
}

}  // namespace

DefogBlurForm DefogCheaperForm(cv::Size size, const DefogRadii& radii) {
  const int threads = std::max(1, cv::getNumThreads());
  // Multiply-adds per sample of the direct form: r + 1 along the rows and
  // 2r + 4 across them, per kernel; spread over every worker thread.
  const double direct =
      double(size.area()) * (3.0 * (radii.r1 + radii.r2 + radii.r3) + 15) / threads;
  // The spectral form: n log2 n steps for its n padded samples.
  const DefogSpectralShape shape = DefogSpectralShapeFor(size, radii);
  const double n = double(shape.size.area());
  const double spectral = kSpectralStepCost * n * std::log2(std::max(2.0, n)) /
                          std::min(threads, kSpectralThreads);
  return spectral < direct ? DefogBlurForm::Spectral : DefogBlurForm::Direct;
}

cv::Mat DefogIllumination(const cv::Mat& channels, const DefogRadii& radii, DefogBlurForm form) {
  CV_Assert(channels.type() == CV_32FC3);
  if (form == DefogBlurForm::Cheaper) form = DefogCheaperForm(channels.size(), radii);
  if (form == DefogBlurForm::Spectral) return DefogSpectralIllumination(channels, radii);
  return DirectIllumination(channels, radii);
}
