// Writing the repaired file, and the rules that keep the damaged data safe:
// an existing backup name, cancel, a full disk and a process that dies.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <functional>

#include "recordings/repair/repair.h"
#include "recordings/repair/synthetic_recording.h"
#include "support/test_process.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
constexpr const char* kName = "0101123000012.mp4";


std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process and gives its exit code (128 + signal when killed).
int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class RepairWrite : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    path = folder / kName;
    backup = folder / (std::string("original_") + kName);
    original = MakeRecordingOfSize(6 * 1024 * 1024).bytes;
    Write(path, original);
  }
  static void Write(const fs::path& to, const Bytes& bytes) {
    std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  }
  // The damaged recording is back under its name, alone.
  void ExpectUntouched() const {
    EXPECT_EQ(Names(folder), std::vector<std::string>{kName});
    EXPECT_TRUE(ReadFileBytes(path) == original);
  }

  QTemporaryDir dir;
  fs::path folder, path, backup;
  Bytes original;
};

TEST_F(RepairWrite, WritesHeaderDataAndFillerAndKeepsTheBackup) {
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  ASSERT_EQ(job.result, kRepairDone) << job.message;
  EXPECT_EQ(job.backup, backup);
  EXPECT_TRUE(ReadFileBytes(backup) == original);

  const Bytes repaired = ReadFileBytes(path);
  const std::uint64_t H = job.headerSpace, D = job.scan.dataLength;
  const RepairLayout layout = RepairLayoutFor(D, job.headerSpace);
  ASSERT_EQ(repaired.size(), layout.targetSize);
  EXPECT_TRUE(Bytes(repaired.begin(), repaired.begin() + H) == job.header);
  EXPECT_TRUE(std::equal(repaired.begin() + H, repaired.begin() + H + D, original.begin()));
  Bytes filler(layout.fillerSize, 0);
  for (int i = 0; i < 4; ++i) filler[i] = static_cast<std::uint8_t>(layout.fillerSize >> (24 - 8 * i));
  std::copy_n("free", 4, filler.begin() + 4);
  EXPECT_TRUE(Bytes(repaired.begin() + H + D, repaired.end()) == filler);

  ASSERT_FALSE(progress.seen.empty());
  EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end()));
  EXPECT_EQ(progress.seen.back(), 100);
}

TEST_F(RepairWrite, ExistingBackupNameIsNeverReplaced) {
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  Write(backup, earlier);
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  EXPECT_EQ(job.result, 0);
  EXPECT_NE(job.message.find("already exists"), std::string::npos) << job.message;
  EXPECT_TRUE(ReadFileBytes(backup) == earlier);
  EXPECT_TRUE(ReadFileBytes(path) == original);
  EXPECT_EQ(Names(folder).size(), 2u);
}

// Progress points: the copy of 6 MiB runs 30-34 (its filler of about 10 MiB
// takes 35-100).
TEST_F(RepairWrite, CancelDuringCopyOrFillerRestoresTheRecording) {
  for (int cancelAt : {30, 34, 60, 99}) {
    SCOPED_TRACE(cancelAt);
    RepairJob job;
    RecordingProgress progress;
    progress.cancelAt = cancelAt;
    RepairRecording(path, job, progress);
    EXPECT_EQ(job.result, 0);
    EXPECT_TRUE(job.cancelled);
    ExpectUntouched();
  }
}

TEST_F(RepairWrite, CancelWhileScanningTouchesNothing) {
  RepairJob job;
  RecordingProgress progress;
  progress.cancel = true;
  RepairRecording(path, job, progress);
  EXPECT_EQ(job.result, 0);
  EXPECT_TRUE(job.cancelled);
  ExpectUntouched();
}

TEST_F(RepairWrite, TooLittleDataTouchesNothing) {
  original.resize(100000);  // a key frame or two
  Write(path, original);
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  EXPECT_EQ(job.result, 0);
  EXPECT_FALSE(job.message.empty());
  ExpectUntouched();
}

// A file size limit makes every write past it fail, as a full disk does.
TEST_F(RepairWrite, WriteFailureIsHandledAsCancel) {
  const int code = RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8 * 1024 * 1024, 8 * 1024 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    RepairJob job;
    RecordingProgress progress;
    RepairRecording(path, job, progress);
    std::fprintf(stderr, "%s\n", job.message.c_str());
    return job.result == 0 && !job.cancelled ? 0 : 11;
  });
  EXPECT_EQ(code, 0);
  ExpectUntouched();
}

// A real full disk: a small tmpfs in a mount namespace of a child process.
TEST_F(RepairWrite, FullDiskIsHandledAsCancel) {
  const int code = RunInChild([&]() -> int {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12m") != 0) return 77;
    const fs::path file = disk / kName;
    Write(file, original);
    if (ReadFileBytes(file) != original) return 12;
    RepairJob job;
    RecordingProgress progress;
    RepairRecording(file, job, progress);
    std::fprintf(stderr, "%s\n", job.message.c_str());
    if (job.result != 0) return 13;
    if (Names(disk) != std::vector<std::string>{kName}) return 14;
    return ReadFileBytes(file) == original ? 0 : 15;
  });
  fs::remove(folder / "disk");
  if (code == 77) GTEST_SKIP() << "no mount namespace for a tmpfs";
  EXPECT_EQ(code, 0);
}

// The process dies at every kind of point of the repair (here: at progress
// reports through the scan, the copy and the filler): the damaged data is
// whole under the recording's name or the backup name.
int progressCallsBeforeDeath = 0;

TEST_F(RepairWrite, DeathAtAnyPointLeavesTheDataWhole) {
  int calls = 0;
  {
    const fs::path trial = folder / "trial";
    fs::create_directory(trial);
    Write(trial / kName, original);
    RepairJob job;
    RecordingProgress progress;
    RepairRecording(trial / kName, job, progress);
    ASSERT_EQ(job.result, kRepairDone);
    calls = static_cast<int>(progress.seen.size());
    fs::remove_all(trial);
  }
  ASSERT_GT(calls, 20);
  for (int k = 1; k <= calls; k += k < 10 ? 1 : 13) {
    SCOPED_TRACE(k);
    progressCallsBeforeDeath = k;
    const int code = RunInChild([&] {
      RepairJob job;
      RecordingProgress progress;
      progress.onProgress = [](int n) {
        if (n == progressCallsBeforeDeath) ::_exit(0);
      };
      RepairRecording(path, job, progress);
      return 1;
    });
    EXPECT_EQ(code, 0);
    const bool underName = ReadFileBytes(path) == original;
    const bool underBackup = fs::exists(backup) && ReadFileBytes(backup) == original;
    EXPECT_TRUE(underName || underBackup);
    // Start the next point from the damaged file again.
    fs::remove(path);
    if (fs::exists(backup)) fs::remove(backup);
    Write(path, original);
  }
}

}  // namespace
