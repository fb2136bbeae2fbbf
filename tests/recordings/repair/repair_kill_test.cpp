// roavix-tool repair stopped by a signal just before each kind of file change
// (a preloaded library counts the changes and sends the signal), over the
// whole run, then run again: the recording's name holds the untouched
// recording or the whole repaired file at every point, the backup name only
// ever the untouched recording, and the retry ends in the final layout.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "recordings/repair/repair_files.h"
#include "recordings/repair/synthetic_recording.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
constexpr const char* kName = "0101123000012.mp4";

std::uint64_t Be32(const Bytes& b, std::size_t at) {
  return (std::uint64_t{b[at]} << 24) | (std::uint64_t{b[at + 1]} << 16) | (std::uint64_t{b[at + 2]} << 8) | b[at + 3];
}

// A finished file whose boxes cover it exactly and whose 'mdat' holds the
// first bytes of the damaged recording.
bool IsRepairOf(const Bytes& file, const Bytes& original) {
  if (file.size() < 16 || std::string(file.begin() + 4, file.begin() + 8) != "ftyp") return false;
  std::size_t at = 0;
  bool media = false;
  while (at + 8 <= file.size()) {
    const std::uint64_t size = Be32(file, at);
    if (size < 8 || size > file.size() - at) return false;
    if (std::string(file.begin() + at + 4, file.begin() + at + 8) == "mdat") {
      const std::size_t n = size - 8;
      media = n > 0 && n <= original.size() && std::equal(original.begin(), original.begin() + n, file.begin() + at + 8);
    }
    at += size;
  }
  return media && at == file.size();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class RepairKill : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    path = folder / kName;
    backup = RepairBackupPath(path);
    temp = RepairTempPath(path);
    original = MakeRecordingOfSize(3 * 1024 * 1024).bytes;
  }

  void Fresh() {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
  }

  static QProcessEnvironment Shim(const QStringList& settings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", ROAVIX_KILL_SHIM);
    // A sanitizer's run-time must otherwise come first among the libraries.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    for (const QString& s : settings)
      if (!s.isEmpty()) env.insert(s.section('=', 0, 0), s.section('=', 1));
    return env;
  }

  ProcessRun Tool(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return RunProgram(TestBinFile("roavix-tool"), args, 60000, env);
  }

  // The counted calls of one whole repair, in order.
  std::vector<std::string> CallsOfARepair(bool noLink) {
    Fresh();
    const QString log = logs.filePath("calls");
    QFile::remove(log);
    const ProcessRun run = Tool({"repair", QString::fromStdString(path.string())},
                                Shim({"ROAVIX_SHIM_LOG=" + log, noLink ? "ROAVIX_SHIM_NO_LINK=1" : ""}));
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    std::vector<std::string> calls;
    std::ifstream in(log.toStdString());
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    QFile::remove(log);
    return calls;
  }

  // What the names hold now; a failed expectation names the point.
  enum class State { kUntouched, kRepaired, kMissing };
  State Check(bool mayBeMissing) {
    const std::set<std::string> names = Names(folder);
    for (const std::string& n : names)
      EXPECT_TRUE(n == kName || n == backup.filename() || n == temp.filename()) << n;
    if (names.count(backup.filename())) {
      EXPECT_TRUE(ReadFileBytes(backup) == original);
    }
    if (!names.count(kName)) {
      EXPECT_TRUE(mayBeMissing);
      EXPECT_TRUE(names.count(backup.filename()));
      return State::kMissing;
    }
    const Bytes now = ReadFileBytes(path);
    if (now == original) return State::kUntouched;
    EXPECT_TRUE(IsRepairOf(now, original)) << "the recording's name holds a partial file";
    EXPECT_TRUE(names.count(backup.filename()));
    return State::kRepaired;
  }

  // Runs the repair again (and puts the recording back first where it has
  // to) and expects the final layout: the repaired file and its backup.
  void RetryAndExpectTheFinalLayout(State state) {
    const QString name = QString::fromStdString(path.string());
    if (state == State::kMissing) {
      const ProcessRun again = Tool({"repair", name});
      EXPECT_EQ(again.exitCode, 1);
      EXPECT_TRUE(again.err.contains("repair --restore")) << again.err.constData();
      const ProcessRun restore = Tool({"repair", "--restore", name});
      EXPECT_EQ(restore.exitCode, 0) << restore.err.constData();
      EXPECT_TRUE(ReadFileBytes(path) == original);
      state = State::kUntouched;
    }
    const ProcessRun again = Tool({"repair", name});
    EXPECT_EQ(again.exitCode, state == State::kUntouched ? 0 : 1) << again.err.constData();
    EXPECT_EQ(Names(folder), (std::set<std::string>{kName, backup.filename()}));
    EXPECT_TRUE(IsRepairOf(ReadFileBytes(path), original));
    EXPECT_TRUE(ReadFileBytes(backup) == original);
  }

  // Kills the repair before call k of the counted ones, checks, retries.
  void KillAt(std::size_t k, bool noLink) {
    SCOPED_TRACE(testing::Message() << "kill before call " << k << (noLink ? " without hard links" : ""));
    Fresh();
    const ProcessRun run = Tool({"repair", QString::fromStdString(path.string())},
                                Shim({"ROAVIX_SHIM_AT=" + QString::number(k), noLink ? "ROAVIX_SHIM_NO_LINK=1" : ""}));
    EXPECT_EQ(run.exitCode, -1) << "not killed: " << run.err.constData();
    RetryAndExpectTheFinalLayout(Check(noLink));
  }

  QTemporaryDir dir, logs;
  fs::path folder, path, backup, temp;
  Bytes original;
};

// Points spread over the whole run, and every call from the repaired file's
// sync on, where the names change.
std::vector<std::size_t> KillPoints(const std::vector<std::string>& calls, std::size_t spread) {
  std::set<std::size_t> points;
  for (std::size_t i = 0; i < spread; ++i) points.insert(1 + i * (calls.size() - 1) / (spread - 1));
  const auto sync = std::find(calls.begin(), calls.end(), "fsync");
  for (auto it = sync; it != calls.end(); ++it) points.insert(static_cast<std::size_t>(it - calls.begin()) + 1);
  return {points.begin(), points.end()};
}

TEST_F(RepairKill, KillAtAnyPointLeavesTheNameWholeAndTheRetryFinishes) {
  const std::vector<std::string> calls = CallsOfARepair(false);
  ASSERT_GT(calls.size(), 20u);
  // The repaired file is synced before the names change: a link, a rename.
  const auto sync = std::find(calls.begin(), calls.end(), "fsync");
  ASSERT_NE(sync, calls.end());
  EXPECT_EQ(std::vector<std::string>(sync, calls.end()),
            (std::vector<std::string>{"fsync", "link", "rename", "fsync"}));
  for (std::size_t k : KillPoints(calls, 16)) KillAt(k, false);
}

TEST_F(RepairKill, WithoutHardLinksAMissingNameIsPutBack) {
  const std::vector<std::string> calls = CallsOfARepair(true);
  ASSERT_GT(calls.size(), 20u);
  for (std::size_t k : KillPoints(calls, 3)) KillAt(k, true);
}

// SIGTERM once the repaired file is complete: the repair finishes and
// reports. Before that, in the copy: nothing is left behind.
TEST_F(RepairKill, TerminateAfterTheFilesAreCompleteStillReports) {
  const std::vector<std::string> calls = CallsOfARepair(false);
  const auto sync = std::find(calls.begin(), calls.end(), "fsync");
  ASSERT_NE(sync, calls.end());
  const std::size_t complete = static_cast<std::size_t>(sync - calls.begin()) + 1;
  for (std::size_t k = complete; k <= calls.size(); ++k) {
    SCOPED_TRACE(k);
    Fresh();
    const ProcessRun run = Tool({"repair", QString::fromStdString(path.string())},
                                Shim({"ROAVIX_SHIM_AT=" + QString::number(k), "ROAVIX_SHIM_SIGNAL=15"}));
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(run.out).object().contains("backup")) << run.out.constData();
    EXPECT_TRUE(IsRepairOf(ReadFileBytes(path), original));
    EXPECT_TRUE(ReadFileBytes(backup) == original);
  }
  Fresh();
  const ProcessRun early = Tool({"repair", QString::fromStdString(path.string())},
                                Shim({"ROAVIX_SHIM_AT=" + QString::number(complete / 2), "ROAVIX_SHIM_SIGNAL=15"}));
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_TRUE(early.err.contains("cancelled")) << early.err.constData();
  EXPECT_EQ(Names(folder), std::set<std::string>{kName});
  EXPECT_TRUE(ReadFileBytes(path) == original);
}

// On a terminal (a pseudo-terminal made by script) the progress is one line
// that is written over; the report still goes to stdout.
TEST_F(RepairKill, ProgressOnATerminalIsOneLineThatUpdates) {
  Fresh();
  if (RunProgram("script", {"-qec", "true", "/dev/null"}).exitCode != 0)
    GTEST_SKIP() << "script cannot make a terminal here";
  const QString report = dir.filePath("report.json");
  const QString command = "'" + TestBinFile("roavix-tool") + "' repair '" + QString::fromStdString(path.string()) +
                          "' > '" + report + "'";
  const ProcessRun run = RunProgram("script", {"-qec", command, "/dev/null"});
  ASSERT_EQ(run.exitCode, 0) << run.out.constData();
  EXPECT_GE(run.out.count("\rrepair: "), 3) << run.out.constData();
  EXPECT_EQ(run.out.count('\n'), 1) << run.out.constData();
  EXPECT_TRUE(run.out.contains("100%"));
  QFile json(report);
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QJsonDocument::fromJson(json.readAll()).object().contains("samplesKept"));
}

TEST_F(RepairKill, UnreadableRecordingIsReportedAsSuch) {
  Fresh();
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  QString program = TestBinFile("roavix-tool");
  QStringList args = {"repair", QString::fromStdString(path.string())};
  if (::geteuid() == 0) {
    // Root reads any file: run the tool as nobody.
    if (RunProgram("setpriv", {"--version"}).exitCode != 0) GTEST_SKIP() << "no setpriv to drop root";
    args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
    program = "setpriv";
  }
  const ProcessRun run = RunProgram(program, args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("permission denied")) << run.err.constData();
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(Names(folder), std::set<std::string>{kName});
}

}  // namespace
