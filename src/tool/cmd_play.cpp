// roavix-tool play: headless playback through the real engine, with a report
// of pacing and synchronisation.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/engine.h"
#include "render/video_window.h"
#include "tool/tool_command.h"

namespace {

struct PlayOptions {
  QString file;
  int speedN = 1;
  bool faster = true;
  double speed = 1.0;
  double seek = -1;
  double seconds = -1;
  int volume = 128;
};

// "4", "0.25", "1/4": speeds n or 1/n with n from 1 to 4.
bool ParseSpeed(const QString& text, PlayOptions* options) {
  double value = 0;
  bool ok = false;
  if (text.contains('/')) {
    const QStringList parts = text.split('/');
    const double num = parts.value(0).toDouble(&ok);
    bool ok2 = false;
    const double den = parts.value(1).toDouble(&ok2);
    ok = ok && ok2 && den != 0;
    if (ok) value = num / den;
  } else {
    value = text.toDouble(&ok);
  }
  if (!ok || value <= 0) return false;
  if (value >= 1) {
    const int n = static_cast<int>(std::lround(value));
    if (n < 1 || n > 4 || std::fabs(n - value) > 1e-6) return false;
    options->speedN = n;
    options->faster = true;
    options->speed = n;
  } else {
    const int n = static_cast<int>(std::lround(1 / value));
    if (n < 2 || n > 4 || std::fabs(1.0 / n - value) > 1e-3) return false;
    options->speedN = n;
    options->faster = false;
    options->speed = 1.0 / n;
  }
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The engine writes its renderer diagnostics to stdout; the report must be
// the only thing there, so stdout goes to stderr while the engine runs.
class StdoutToStderr {
 public:
  StdoutToStderr() {
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~StdoutToStderr() {
    std::fflush(stdout);
    if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  }

 private:
  int saved = -1;
};

int RunPlay(const QStringList& args) {
  QElapsedTimer processClock;
  processClock.start();
  PlayOptions options;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    auto value = [&](double* out) {
      bool ok = false;
      if (i + 1 < args.size()) *out = args[++i].toDouble(&ok);
      return ok;
    };
    double number = 0;
    if (arg == "--speed") {
      if (i + 1 >= args.size() || !ParseSpeed(args[++i], &options))
        return ToolUsageError("--speed takes 1/4, 1/3, 1/2, 1, 2, 3 or 4");
    } else if (arg == "--seek") {
      if (!value(&number) || number < 0 || number > 1) return ToolUsageError("--seek takes a fraction from 0 to 1");
      options.seek = number;
    } else if (arg == "--seconds") {
      if (!value(&number) || number <= 0) return ToolUsageError("--seconds takes a positive number");
      options.seconds = number;
    } else if (arg == "--volume") {
      if (!value(&number) || number < 0 || number > 128) return ToolUsageError("--volume takes 0 to 128");
      options.volume = static_cast<int>(number);
    } else if (arg.startsWith("--")) {
      return ToolUsageError(QString("unknown option %1").arg(arg));
    } else if (options.file.isEmpty()) {
      options.file = arg;
    } else {
      return ToolUsageError("play takes one file");
    }
  }
  if (options.file.isEmpty()) return ToolUsageError("play needs a file");
  const QFileInfo info(options.file);
  if (!info.isFile() || !info.isReadable()) return ToolUsageError(QString("cannot read %1").arg(options.file));

  std::mutex shownLock;
  std::vector<ShownPictureInfo> shown;  // guarded by shownLock
  double firstShownWall = -1;           // process seconds, guarded by shownLock
  bool endSeen = false;
  double wallSeconds = 0;
  {
    StdoutToStderr redirect;
    VideoWindow window;
    window.resize(1280, 720);
    window.show();
    if (!EngineInit(&window)) {
      std::fprintf(stderr, "roavix-tool: the playback engine could not start\n");
      return 1;
    }
    EngineSetShowObserver([&](const ShownPictureInfo& picture) {
      std::lock_guard guard(shownLock);
      if (shown.empty()) firstShownWall = processClock.nsecsElapsed() / 1e9;
      shown.push_back(picture);
    });
    EngineResetSlots();
    const QString folder = info.absolutePath() + '/';
    VideoState* vs = EngineOpen(folder, QFile::encodeName(info.fileName()));
    if (!vs) {
      EngineSetShowObserver(nullptr);
      EngineShutdown();
      std::fprintf(stderr, "roavix-tool: cannot play %s\n", options.file.toLocal8Bit().constData());
      return 1;
    }
    EngineSetShowOnPrimary(vs, 1);
    EngineSetVolume(options.volume);
    if (options.speed != 1.0) EngineSetSpeed(vs, options.speedN, options.faster);
    if (options.seek >= 0) EngineSeekFraction(vs, options.seek);

    // Stops at the end, after --seconds of playing, or when nothing is shown
    // for a long time (a recording that cannot be decoded).
    for (;;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const double now = processClock.nsecsElapsed() / 1e9;
      double first;
      {
        std::lock_guard guard(shownLock);
        first = firstShownWall;
      }
      if (EnginePositionUs(vs) == -1 && EnginePositionFraction(vs) == -1.0) {
        endSeen = true;
        wallSeconds = first >= 0 ? now - first : 0;
        break;
      }
      if (first >= 0 && options.seconds > 0 && now - first >= options.seconds) {
        wallSeconds = now - first;
        break;
      }
      if (first < 0 && now > 30) break;
    }
    EngineSetShowObserver(nullptr);
    EngineClose(vs);
    EngineShutdown();
  }

  std::vector<double> lateness, avDiff, steps;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The first picture is shown as soon as it is decoded and the second
    // follows it at once (its due time counts from the seek or the open):
    // the pace, and with it lateness, starts with the third.
    if (i > 1) lateness.push_back((shown[i].shownTime - shown[i].dueTime) * 1000.0);
    if (shown[i].hasAudio && shown[i].speed == 1.0 && shown[i].audioClock > 0)
      avDiff.push_back(std::fabs(shown[i].audioClock - shown[i].pts) * 1000.0);
    if (i > 0 && shown[i].pts > shown[i - 1].pts) steps.push_back(shown[i].pts - shown[i - 1].pts);
  }
  double mediaSeconds = 0;
  if (!shown.empty()) {
    const auto [low, high] = std::minmax_element(shown.begin(), shown.end(),
                                                 [](const auto& a, const auto& b) { return a.pts < b.pts; });
    mediaSeconds = high->pts - low->pts + Median(steps);
  }
  QJsonObject report{
      {"picturesShown", static_cast<qint64>(shown.size())},
      {"mediaSeconds", mediaSeconds},
      {"wallSeconds", wallSeconds},
      {"effectiveSpeed", wallSeconds > 0 ? mediaSeconds / wallSeconds : 0.0},
      {"latenessMedianMs", Median(lateness)},
      {"latenessWorstMs", Worst(lateness)},
      {"avDiffMedianMs", Median(avDiff)},
      {"avDiffWorstMs", Worst(avDiff)},
      {"endSeen", endSeen},
      {"startupSeconds", firstShownWall},
  };
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Indented).constData());
  return 0;
}

const ToolCommandRegistration registration({
    "play",
    "FILE [--speed S] [--seek F] [--seconds T] [--volume V]",
    "play a recording through the engine and report pacing and sync as JSON",
    RunPlay,
});

}  // namespace
