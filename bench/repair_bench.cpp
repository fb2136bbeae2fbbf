// Repair of an unfinished recording against a plain copy of the same bytes
// (cat into a new file), alternating in the same run on the same filesystem.
// The repair makes its file durable before it renames anything, so it is
// also set against the copy followed by an fsync of the copy (sync FILE).
// Usage: repair_bench RECORDING [RUNS]. The recording is copied before each
// run and left as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "recordings/repair/repair.h"

namespace {

namespace fs = std::filesystem;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool CopyFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: repair_bench RECORDING [RUNS]\n");
    return 2;
  }
  const fs::path source = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const fs::path folder = source.parent_path() / "repair_bench_run";
  fs::remove_all(folder);
  fs::create_directory(folder);
  const fs::path recording = folder / "0101123000012.mp4";
  const fs::path copy = folder / "copy.mp4";
  const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;

  std::vector<double> ratios, durableRatios;
  auto timed = [](const std::string& command) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = std::system(command.c_str()) == 0;
    return ok ? Seconds(std::chrono::steady_clock::now() - t0) : -1.0;
  };
  for (int run = 1; run <= runs; ++run) {
    if (!CopyFile(source, recording)) return 1;
    ::sync();
    const std::string cat = "cat '" + recording.string() + "' > '" + copy.string() + "'";
    const double catSeconds = timed(cat);
    fs::remove(copy);
    ::sync();
    const double durableSeconds = timed(cat + " && sync '" + copy.string() + "'");
    fs::remove(copy);
    ::sync();
    if (catSeconds < 0 || durableSeconds < 0) return 1;

    RepairJob job;
    RepairControl control;
    const auto t0 = std::chrono::steady_clock::now();
    RepairRecording(recording, job, control);
    const double repairSeconds = Seconds(std::chrono::steady_clock::now() - t0);
    if (job.result != kRepairDone) {
      std::fprintf(stderr, "repair_bench: %s\n", job.message.c_str());
      return 1;
    }
    ratios.push_back(repairSeconds / catSeconds);
    durableRatios.push_back(repairSeconds / durableSeconds);
    std::printf("run %d: cat %.0f MB/s (%.3f s), cat + sync %.0f MB/s (%.3f s), repair %.0f MB/s (%.3f s), "
                "repair/cat time %.2f, repair/(cat + sync) time %.2f\n",
                run, megabytes / catSeconds, catSeconds, megabytes / durableSeconds, durableSeconds,
                megabytes / repairSeconds, repairSeconds, ratios.back(), durableRatios.back());
    fs::remove(recording);
    fs::remove(RepairBackupPath(recording));
    ::sync();
  }
  fs::remove_all(folder);
  std::sort(ratios.begin(), ratios.end());
  std::sort(durableRatios.begin(), durableRatios.end());
  std::printf("median repair/cat time: %.2f, repair/(cat + sync) time: %.2f over %d runs (%.0f MB)\n",
              ratios[ratios.size() / 2], durableRatios[durableRatios.size() / 2], runs, megabytes);
  return 0;
}
