// Defog of a 1280 x 720 picture at strength 5: the program's form against the
// straightforward one (nine single-channel cv::GaussianBlur calls, kept here
// only) and against FFT convolution, in the same run, with the 8-bit
// agreement of each with the straightforward form. Then the program's direct
// blur (its only form before the spectral one) against the program as it
// chooses, at 1280 x 720, 3264 x 2448 (8 megapixels) and 65536 x 64.
//
//   defog_bench [--threads=N] [--benchmark_repetitions=N ...]  (and Google Benchmark's options)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imagetools/defog.h"
#include "imagetools/defog_blur.h"
#include "imagetools/foggy_scene.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kStrength = 5;

// The picture's channels as (sample + 1) / 256.
std::vector<cv::Mat> Channels(const cv::Mat& picture) {
  std::vector<cv::Mat> c;
  cv::split(picture, c);
  c.resize(3);
  for (cv::Mat& channel : c) {
    channel.convertTo(channel, CV_32F);
    channel += 1.0;
    channel *= 0.00390625;
  }
  return c;
}

// Re-levelled illumination times raised reflectance, channel by channel.
cv::Mat Recombine(const std::vector<cv::Mat>& c, const std::vector<cv::Mat>& l, double strength) {
  const double g = std::log(0.5) / std::log(cv::mean(l[1])[0]);
  std::vector<cv::Mat> out(3);
  for (int k = 0; k < 3; ++k) {
    cv::Mat r, level;
    cv::divide(c[k], l[k], r);
    cv::pow(r, strength, r);
    cv::pow(l[k], g, level);
    cv::multiply(level, r, out[k]);
  }
  cv::Mat merged;
  cv::merge(out, merged);
  return merged;
}

// The formula as written: split, nine blurs, one element-wise step at a time.
cv::Mat BaselineDefog(const cv::Mat& picture, double strength) {
  const std::vector<cv::Mat> c = Channels(picture);
  const DefogRadii radii = DefogBlurRadii(picture.cols);
  std::vector<cv::Mat> l(3);
  for (int k = 0; k < 3; ++k) {
    cv::Mat b1, b2, b3;
    cv::GaussianBlur(c[k], b1, cv::Size(2 * radii.r1 + 1, 2 * radii.r1 + 1), radii.r1, radii.r1);
    cv::GaussianBlur(c[k], b2, cv::Size(2 * radii.r2 + 1, 2 * radii.r2 + 1), radii.r2, radii.r2);
    cv::GaussianBlur(c[k], b3, cv::Size(2 * radii.r3 + 1, 2 * radii.r3 + 1), radii.r3, radii.r3);
    l[k] = (b1 + b2 + b3) / 3.0;
  }
  return Recombine(c, l, strength);
}

// The alternative that was measured and not taken: all three blurs as one
// convolution by FFT (the averaged kernel's spectrum times the spectrum of the
// channel padded by the widest radius), the channels on the worker threads.
cv::Mat FftDefog(const cv::Mat& picture, double strength) {
  const std::vector<cv::Mat> c = Channels(picture);
  const DefogRadii radii = DefogBlurRadii(picture.cols);
  const int pad = radii.r3;
  const int rows = cv::getOptimalDFTSize(picture.rows + 2 * pad);
  const int cols = cv::getOptimalDFTSize(picture.cols + 2 * pad);
  cv::Mat kernel = cv::Mat::zeros(rows, cols, CV_32F);
  for (int r : {radii.r1, radii.r2, radii.r3}) {
    const cv::Mat g = cv::getGaussianKernel(2 * r + 1, r, CV_32F);
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        kernel.at<float>((y + rows) % rows, (x + cols) % cols) +=
            g.at<float>(y + r) * g.at<float>(x + r) / 3.0f;
  }
  cv::Mat kernelSpectrum;
  cv::dft(kernel, kernelSpectrum);
  std::vector<cv::Mat> l(3);
  cv::parallel_for_(cv::Range(0, 3), [&](const cv::Range& range) {
    for (int k = range.start; k < range.end; ++k) {
      cv::Mat padded = cv::Mat::zeros(rows, cols, CV_32F), spectrum, blurred;
      cv::Mat inner = padded(cv::Rect(0, 0, picture.cols + 2 * pad, picture.rows + 2 * pad));
      cv::copyMakeBorder(c[k], inner, pad, pad, pad, pad, cv::BORDER_REFLECT_101);
      cv::dft(padded, spectrum);
      cv::mulSpectrums(spectrum, kernelSpectrum, spectrum, 0);
      cv::idft(spectrum, blurred, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
      l[k] = blurred(cv::Rect(pad, pad, picture.cols, picture.rows)).clone();
    }
  });
  return Recombine(c, l, strength);
}

const cv::Mat& Picture() {
  static const cv::Mat picture = MakeFoggyScene(kWidth, kHeight);
  return picture;
}

// The foggy scene at the sizes compared, made once each.
const cv::Mat& PictureOf(int width, int height) {
  static std::map<std::pair<int, int>, cv::Mat> pictures;
  auto& picture = pictures[{width, height}];
  if (picture.empty()) picture = MakeFoggyScene(width, height);
  return picture;
}

void BM_DefogDirectForm(benchmark::State& state) {
  const cv::Mat& picture = PictureOf(int(state.range(0)), int(state.range(1)));
  for (auto _ : state)
    benchmark::DoNotOptimize(Defog(picture, kStrength, DefogBlurForm::Direct).data);
}
void BM_DefogChosenForm(benchmark::State& state) {
  const cv::Mat& picture = PictureOf(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(Defog(picture, kStrength).data);
}

void BM_DefogBaseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BaselineDefog(Picture(), kStrength).data);
}
void BM_DefogFft(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FftDefog(Picture(), kStrength).data);
}
void BM_Defog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Defog(Picture(), kStrength).data);
}
BENCHMARK(BM_DefogBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DefogFft)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Defog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The direct form at 65536 x 64 takes tens of seconds: one run of each.
BENCHMARK(BM_DefogDirectForm)->Args({1280, 720})->Args({3264, 2448})->Args({65536, 64})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DefogChosenForm)->Args({1280, 720})->Args({3264, 2448})->Args({65536, 64})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps the wall time per iteration of each run (the mean when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> milliseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      // Sized runs keep their size ("BM_DefogChosenForm/3264/2448"); the
      // others drop their options.
      const bool sized = name.rfind("BM_DefogDirectForm", 0) == 0 || name.rfind("BM_DefogChosenForm", 0) == 0;
      const std::string base = sized ? name.substr(0, name.find("/iter")) : name.substr(0, name.find('/'));
      if (run.run_type == Run::RT_Aggregate || !milliseconds.count(base))
        milliseconds[base] = run.GetAdjustedRealTime();
    }
  }
};

void ReportAgreement(const char* name, cv::Mat (*form)(const cv::Mat&, double), double strength) {
  const cv::Mat a = DefogTo8Bit(BaselineDefog(Picture(), strength));
  const cv::Mat b = DefogTo8Bit(form(Picture(), strength));
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  double largest = 0;
  cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
  const int off = cv::countNonZero(diff.reshape(1));
  std::printf(
      "%s against the baseline at strength %g: %d of %zu 8-bit samples differ (%.4f %%), "
      "largest difference %g\n",
      name, strength, off, diff.total() * 3, 100.0 * off / double(diff.total() * 3), largest);
}

}  // namespace

int main(int argc, char** argv) {
  // --threads=N limits the library's worker threads (all cores by default).
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--threads=", 10) != 0) continue;
    cv::setNumThreads(std::atoi(argv[i] + 10));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("defog %dx%d, strength %g, OpenCV threads %d\n", kWidth, kHeight, kStrength,
              cv::getNumThreads());
  for (double s : {1.0, kStrength, 15.0}) {
    ReportAgreement("program", [](const cv::Mat& p, double strength) { return Defog(p, strength); }, s);
    ReportAgreement("FFT", FftDefog, s);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ms = reporter.milliseconds;
  if (ms.count("BM_DefogBaseline") && ms.count("BM_Defog"))
    std::printf("baseline %.1f ms, program %.1f ms: %.1fx faster\n", ms.at("BM_DefogBaseline"),
                ms.at("BM_Defog"), ms.at("BM_DefogBaseline") / ms.at("BM_Defog"));
  if (ms.count("BM_DefogBaseline") && ms.count("BM_DefogFft"))
    std::printf("baseline %.1f ms, FFT %.1f ms: %.1fx faster\n", ms.at("BM_DefogBaseline"),
                ms.at("BM_DefogFft"), ms.at("BM_DefogBaseline") / ms.at("BM_DefogFft"));
  for (const char* size : {"1280/720", "3264/2448", "65536/64"}) {
    const std::string direct = std::string("BM_DefogDirectForm/") + size;
    const std::string chosen = std::string("BM_DefogChosenForm/") + size;
    if (ms.count(direct) && ms.count(chosen))
      std::printf("%s: direct form %.1f ms, program %.1f ms: %.1fx faster\n", size, ms.at(direct),
                  ms.at(chosen), ms.at(direct) / ms.at(chosen));
  }
  benchmark::Shutdown();
  return 0;
}
