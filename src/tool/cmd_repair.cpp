// roavix-tool repair FILE: rebuilds the MP4 header of a recording the camera
// did not finish. Progress goes to stderr; Ctrl+C cancels and leaves the
// recording as it was. Exit 0 only when the repaired file was written.
// roavix-tool repair --restore FILE: puts back the recording that a stopped
// repair left under its backup name.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "recordings/repair/repair.h"
#include "tool/tool_command.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

// On a terminal one line that is rewritten in place; elsewhere (a log, a
// pipe) one line per tenth of the way.
class StderrProgress : public RepairProgress {
 public:
  StderrProgress() : terminal(::isatty(STDERR_FILENO) == 1) {}
  ~StderrProgress() override {
    if (terminal && last >= 0) std::fputs("\n", stderr);
  }
  void SetProgress(int percent) override {
    if (percent == last) return;
    if (terminal) {
      std::fprintf(stderr, "\rrepair: %3d%%", percent);
      std::fflush(stderr);
    } else if (last < 0 || percent / 10 > last / 10) {
      std::fprintf(stderr, "repair: %d%%\n", percent);
    } else {
      return;  // `last` keeps the value that was printed
    }
    last = percent;
  }
  bool CancelRequested() const override { return interrupted.load(std::memory_order_relaxed); }

 private:
  const bool terminal;
  int last = -1;
};

// SIGINT and SIGTERM only ask the repair to stop, until the report is out.
class InterruptGuard {
 public:
  InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
  }
  ~InterruptGuard() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previousInt {}, previousTerm {};
};

void PrintJson(const QJsonObject& object) {
  std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

QJsonObject Report(const RepairJob& job) {
  QJsonArray skipped;
  qint64 skippedBytes = 0;
  for (const RepairSkip& s : RepairSkippedRanges(job.scan)) {
    skipped.append(QJsonObject{{"offset", static_cast<qint64>(s.offset)}, {"length", static_cast<qint64>(s.length)}});
    skippedBytes += static_cast<qint64>(s.length);
  }
  return QJsonObject{{"backup", QFile::decodeName(job.backup.c_str())},
                     {"videoSamples", static_cast<qint64>(job.scan.video.size())},
                     {"syncSamples", static_cast<qint64>(job.scan.sync.size())},
                     {"audioSamples", static_cast<qint64>(job.scan.audio.size())},
                     {"textSamples", static_cast<qint64>(job.scan.text.size())},
                     {"templateSet", job.scan.templateSet},
                     {"headerSpace", static_cast<qint64>(job.headerSpace)},
                     {"dataLength", static_cast<qint64>(job.scan.dataLength)},
                     {"fileLength", static_cast<qint64>(job.scan.fileLength)},
                     {"samplesKept", static_cast<qint64>(RepairSamplesKept(job.scan))},
                     {"skippedBytes", skippedBytes},
                     {"skippedRanges", skipped}};
}

int RunRestore(const std::filesystem::path& path) {
  const RepairRestoreResult restored = RestoreOriginal(path);
  if (!restored.restored) {
    std::fprintf(stderr, "roavix-tool: nothing restored: %s\n", restored.message.c_str());
    return 1;
  }
  std::fprintf(stderr, "roavix-tool: %s\n", restored.message.c_str());
  PrintJson({{"restored", QFile::decodeName(path.c_str())},
             {"from", QFile::decodeName(RepairBackupPath(path).c_str())}});
  return 0;
}

int RunRepair(const QStringList& given) {
  QStringList args = given;
  const bool restore = args.removeAll("--restore") > 0;
  if (args.size() != 1 || args[0].startsWith("--")) return ToolUsageError("usage: repair [--restore] FILE");
  const QFileInfo info(args[0]);
  const std::filesystem::path path(QFile::encodeName(info.absoluteFilePath()).toStdString());
  if (restore) return RunRestore(path);
  if (!info.exists() && OriginalRestorable(path)) {
    std::fprintf(stderr, "roavix-tool: repair not done: %s\n", RestoreOffer(path).c_str());
    return 1;
  }
  if (!info.isFile()) return ToolUsageError(QString("%1: no such file").arg(args[0]));

  const InterruptGuard guard;
  RepairJob job;
  {
    StderrProgress progress;
    RepairRecording(path, job, progress);
  }
  if (job.result != kRepairDone) {
    std::fprintf(stderr, "roavix-tool: repair not done: %s\n", job.message.c_str());
    return 1;
  }
  // Once both files are complete the report is printed, whatever signal came.
  PrintJson(Report(job));
  return 0;
}

const ToolCommandRegistration registration({"repair", "[--restore] FILE",
                                            "rebuild the header of an unfinished recording (the damaged file is "
                                            "kept as original_FILE); --restore puts back what a stopped repair "
                                            "left as original_FILE",
                                            RunRepair});

}  // namespace
