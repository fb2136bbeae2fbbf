// Defog of a 1280 x 720 picture at strength 5: the program's form against the
// straightforward one (nine single-channel cv::GaussianBlur calls, kept here
// only), in the same run, with the 8-bit agreement of the two.
//
//   defog_bench [--benchmark_repetitions=N ...]  (Google Benchmark's options)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imagetools/defog.h"
#include "imagetools/foggy_scene.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kStrength = 5;

// The formula as written: split, nine blurs, one element-wise step at a time.
cv::Mat BaselineDefog(const cv::Mat& picture, double strength) {
  std::vector<cv::Mat> c;
  cv::split(picture, c);
  c.resize(3);
  const DefogRadii radii = DefogBlurRadii(picture.cols);
  std::vector<cv::Mat> l(3);
  for (int k = 0; k < 3; ++k) {
    c[k].convertTo(c[k], CV_32F);
    c[k] += 1.0;
    c[k] *= 0.00390625;
    cv::Mat b1, b2, b3;
    cv::GaussianBlur(c[k], b1, cv::Size(2 * radii.r1 + 1, 2 * radii.r1 + 1), radii.r1, radii.r1);
    cv::GaussianBlur(c[k], b2, cv::Size(2 * radii.r2 + 1, 2 * radii.r2 + 1), radii.r2, radii.r2);
    cv::GaussianBlur(c[k], b3, cv::Size(2 * radii.r3 + 1, 2 * radii.r3 + 1), radii.r3, radii.r3);
    l[k] = (b1 + b2 + b3) / 3.0;
  }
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

const cv::Mat& Picture() {
  static const cv::Mat picture = MakeFoggyScene(kWidth, kHeight);
  return picture;
}

void BM_DefogBaseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BaselineDefog(Picture(), kStrength).data);
}
void BM_Defog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Defog(Picture(), kStrength).data);
}
BENCHMARK(BM_DefogBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Defog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
      const std::string base = name.substr(0, name.find('/'));
      if (run.run_type == Run::RT_Aggregate || !milliseconds.count(base))
        milliseconds[base] = run.GetAdjustedRealTime();
    }
  }
};

void ReportAgreement(double strength) {
  const cv::Mat a = DefogTo8Bit(BaselineDefog(Picture(), strength));
  const cv::Mat b = DefogTo8Bit(Defog(Picture(), strength));
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  double largest = 0;
  cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
  const int off = cv::countNonZero(diff.reshape(1));
  std::printf("8-bit agreement at strength %g: %d of %zu samples differ (%.4f %%), largest difference %g\n",
              strength, off, diff.total() * 3, 100.0 * off / double(diff.total() * 3), largest);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("defog %dx%d, strength %g, OpenCV threads %d\n", kWidth, kHeight, kStrength,
              cv::getNumThreads());
  for (double s : {1.0, kStrength, 15.0}) ReportAgreement(s);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& ms = reporter.milliseconds;
  if (ms.count("BM_DefogBaseline") && ms.count("BM_Defog"))
    std::printf("baseline %.1f ms, program %.1f ms: %.1fx faster\n", ms.at("BM_DefogBaseline"),
                ms.at("BM_Defog"), ms.at("BM_DefogBaseline") / ms.at("BM_Defog"));
  benchmark::Shutdown();
  return 0;
}
