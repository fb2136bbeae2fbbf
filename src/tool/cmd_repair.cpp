// roavix-tool repair FILE: rebuilds the MP4 header of a recording the camera
// did not finish. Progress goes to stderr; Ctrl+C cancels and restores the
// recording. Exit 0 only when the repaired file was written.
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "recordings/repair/repair.h"
#include "tool/tool_command.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

class StderrProgress : public RepairProgress {
 public:
  void SetProgress(int percent) override {
    if (percent == last) return;
    last = percent;
    std::fprintf(stderr, "repair: %d%%\n", percent);
  }
  bool CancelRequested() const override { return interrupted.load(std::memory_order_relaxed); }

 private:
  int last = -1;
};

int RunRepair(const QStringList& args) {
  if (args.size() != 1 || args[0].startsWith("--")) return ToolUsageError("usage: repair FILE");
  const QFileInfo info(args[0]);
  if (!info.isFile()) return ToolUsageError(QString("%1: no such file").arg(args[0]));
  const std::filesystem::path path(QFile::encodeName(info.absoluteFilePath()).toStdString());

  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  struct sigaction previousInt {}, previousTerm {};
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
  RepairJob job;
  StderrProgress progress;
  RepairRecording(path, job, progress);
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);

  if (job.result != kRepairDone) {
    std::fprintf(stderr, "roavix-tool: repair not done: %s\n", job.message.c_str());
    return 1;
  }
  const QJsonObject report{
      {"backup", QFile::decodeName(job.backup.c_str())},
      {"videoSamples", static_cast<qint64>(job.scan.video.size())},
      {"syncSamples", static_cast<qint64>(job.scan.sync.size())},
      {"audioSamples", static_cast<qint64>(job.scan.audio.size())},
      {"textSamples", static_cast<qint64>(job.scan.text.size())},
      {"templateSet", job.scan.templateSet},
      {"headerSpace", static_cast<qint64>(job.headerSpace)},
      {"dataLength", static_cast<qint64>(job.scan.dataLength)}};
  std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputs("\n", stdout);
  return 0;
}

const ToolCommandRegistration registration({"repair", "FILE",
                                            "rebuild the header of an unfinished recording (the damaged file is "
                                            "kept as original_FILE)",
                                            RunRepair});

}  // namespace
