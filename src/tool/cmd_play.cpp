// roavix-tool play: headless playback through the real engine, with a report
// of pacing and synchronisation.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/engine.h"
#include "platform/message_ids.h"
#include "platform/window_message.h"
#include "render/video_window.h"
#include "tool/tool_command.h"

namespace {

// Receives the engine's read-error message, as the main view does.
class ReadErrorWatch : public MessageObject {
 public:
  bool seen = false;

 protected:
  std::intptr_t OnWindowMessage(int id, WParam, LParam) override {
    if (id == WM_PLAYBACK_ERROR) seen = true;
    return 0;
  }
};

struct PlayOptions {
  QString file;
  int speedN = 1;
  bool faster = true;
  double speed = 1.0;
  double seek = -1;
  double seconds = -1;
  int volume = 128;
  std::vector<double> seekAt;  // fractions, one seek after another while playing
  double seekEvery = 1.5;      // seconds of playing after each seek's first picture
  bool verbose = false;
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

// The recording's duration in seconds (0 when unknown), for seek targets.
double RecordingSeconds(const QString& path) {
  AVFormatContext* ic = nullptr;
  if (avformat_open_input(&ic, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return 0;
  double seconds = 0;
  if (avformat_find_stream_info(ic, nullptr) >= 0 && ic->duration != AV_NOPTS_VALUE)
    seconds = static_cast<double>(ic->duration) / AV_TIME_BASE;
  avformat_close_input(&ic);
  return seconds;
}

// "0.2,0.5,0.9": fractions from 0 to 1.
bool ParseFractions(const QString& text, std::vector<double>* out) {
  for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const double value = part.toDouble(&ok);
    if (!ok || value < 0 || value > 1) return false;
    out->push_back(value);
  }
  return !out->empty();
}

// Parses the arguments; an empty text when they are fine, else the problem.
QString ParseArgs(const QStringList& args, PlayOptions* options) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    auto value = [&](double* out) {
      bool ok = false;
      if (i + 1 < args.size()) *out = args[++i].toDouble(&ok);
      return ok;
    };
    double number = 0;
    if (arg == "--speed") {
      if (i + 1 >= args.size() || !ParseSpeed(args[++i], options)) return "--speed takes 1/4, 1/3, 1/2, 1, 2, 3 or 4";
    } else if (arg == "--seek") {
      if (!value(&number) || number < 0 || number > 1) return "--seek takes a fraction from 0 to 1";
      options->seek = number;
    } else if (arg == "--seek-at") {
      if (i + 1 >= args.size() || !ParseFractions(args[++i], &options->seekAt))
        return "--seek-at takes fractions from 0 to 1, separated by commas";
    } else if (arg == "--seek-every") {
      if (!value(&number) || number <= 0) return "--seek-every takes a positive number of seconds";
      options->seekEvery = number;
    } else if (arg == "--seconds") {
      if (!value(&number) || number <= 0) return "--seconds takes a positive number";
      options->seconds = number;
    } else if (arg == "--volume") {
      if (!value(&number) || number < 0 || number > 128) return "--volume takes 0 to 128";
      options->volume = static_cast<int>(number);
    } else if (arg == "--verbose") {
      options->verbose = true;
    } else if (arg.startsWith("--")) {
      return QString("unknown option %1").arg(arg);
    } else if (options->file.isEmpty()) {
      options->file = arg;
    } else {
      return "play takes one file";
    }
  }
  if (options->file.isEmpty()) return "play needs a file";
  const QString unreadable = UnreadableReason(options->file);
  if (!unreadable.isEmpty()) return QString("cannot read %1: %2").arg(options->file, unreadable);
  return {};
}

// A picture as the engine showed it, with the process time it was shown at.
struct Shown {
  ShownPictureInfo info;
  double wall;
};

// One seek of --seek-at: when it was asked for and what came of it.
struct SeekRecord {
  double fraction = 0;
  double target = 0;      // seconds
  double issued = -1;     // process seconds
  double firstWall = -1;  // the first picture of the new place
  double firstPts = 0;
  bool failed = false;
  std::vector<double> avLater;  // ms, pictures half a second to a second after the first
};

constexpr double kSeekGiveUpSeconds = 5.0;
// A play that ends this much before the stated duration is reported.
constexpr double kShortEndSeconds = 1.0;
constexpr double kNoPictureGiveUpSeconds = 30.0;

// Plays the recording until its end, --seconds, or the last seek; fills
// shown and seeks. Returns the process time of the first picture (-1: none)
// and, through the pointers, the wall seconds played and whether the end
// was seen.
double Play(const PlayOptions& options, const QElapsedTimer& processClock, std::vector<Shown>* shownOut,
            std::vector<SeekRecord>* seeks, double* wallSeconds, bool* endSeen, double* endWall,
            bool* readError) {
  std::mutex shownLock;
  std::vector<Shown> shown;  // guarded by shownLock
  VideoWindow window;
  window.resize(1280, 720);
  window.show();
  ReadErrorWatch errors;
  if (!EngineInit(&window, errors.Handle())) {
    std::fprintf(stderr, "roavix-tool: the playback engine could not start\n");
    return -2;
  }
  EngineSetShowObserver([&](const ShownPictureInfo& picture) {
    std::lock_guard guard(shownLock);
    shown.push_back({picture, processClock.nsecsElapsed() / 1e9});
  });
  EngineResetSlots();
  const QFileInfo info(options.file);
  VideoState* vs = EngineOpen(info.absolutePath() + '/', QFile::encodeName(info.fileName()));
  if (!vs) {
    EngineSetShowObserver(nullptr);
    EngineShutdown();
    std::fprintf(stderr, "roavix-tool: cannot play %s\n", options.file.toLocal8Bit().constData());
    return -2;
  }
  EngineSetShowOnPrimary(vs, 1);
  EngineSetVolume(options.volume);
  if (options.speed != 1.0) EngineSetSpeed(vs, options.speedN, options.faster);
  if (options.seek >= 0) EngineSeekFraction(vs, options.seek);
  // The engine counts the seeks it carried out; ours come after --seek.
  const std::uint64_t seekBase = options.seek >= 0 ? 1 : 0;

  double first = -1;
  double baseWall = -1;  // first picture after --seek (or the open)
  std::size_t seen = 0;  // entries of `shown` looked at
  std::size_t next = 0;  // the next seek of `seeks` to ask for
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double now = processClock.nsecsElapsed() / 1e9;
    {
      std::lock_guard guard(shownLock);
      for (; seen < shown.size(); ++seen) {
        const Shown& s = shown[seen];
        if (first < 0) first = s.wall;
        if (s.info.seeks == seekBase && baseWall < 0) baseWall = s.wall;
        if (s.info.seeks <= seekBase || s.info.seeks - seekBase > seeks->size()) continue;
        SeekRecord& seek = (*seeks)[s.info.seeks - seekBase - 1];
        if (seek.firstWall < 0) {
          seek.firstWall = s.wall;
          seek.firstPts = s.info.pts;
        }
        const double after = s.wall - seek.firstWall;
        if (after >= 0.5 && after < 1.0 && s.info.hasAudio && s.info.speed == 1.0)
          seek.avLater.push_back(std::fabs(s.info.audioClock - s.info.pts) * 1000.0);
      }
    }
    if (EnginePositionUs(vs) == -1 && EnginePositionFraction(vs) == -1.0) {
      *endSeen = true;
      *wallSeconds = first >= 0 ? now - first : 0;
      *endWall = now;
      break;
    }
    if (errors.seen) {
      // The engine stops reading and waits to be closed.
      *readError = true;
      *wallSeconds = first >= 0 ? now - first : 0;
      break;
    }
    // The seeks of --seek-at, one after another: each once the one before
    // has shown its picture (or was given up) and played on for --seek-every.
    if (next < seeks->size()) {
      bool ready = baseWall >= 0;
      double since = baseWall;
      if (next > 0) {
        const SeekRecord& previous = (*seeks)[next - 1];
        ready = previous.firstWall >= 0 || previous.failed;
        since = previous.failed ? previous.issued + kSeekGiveUpSeconds : previous.firstWall;
      }
      if (ready && now - since >= options.seekEvery) {
        (*seeks)[next].issued = now;
        EngineSeekFraction(vs, (*seeks)[next].fraction);
        ++next;
      }
    }
    bool seeksDone = next == seeks->size();
    if (next > 0) {
      SeekRecord& last = (*seeks)[next - 1];
      if (last.firstWall < 0 && !last.failed && now - last.issued > kSeekGiveUpSeconds) last.failed = true;
      seeksDone = seeksDone && (last.failed || (last.firstWall >= 0 && now - last.firstWall >= options.seekEvery));
    }
    const bool timeUp = options.seconds > 0 ? now - first >= options.seconds : !seeks->empty();
    if (first >= 0 && timeUp && seeksDone) {
      *wallSeconds = now - first;
      break;
    }
    if (first < 0 && now > kNoPictureGiveUpSeconds) break;
  }
  EngineSetShowObserver(nullptr);
  EngineClose(vs);
  EngineShutdown();
  *shownOut = std::move(shown);
  return first;
}

QJsonObject SeekReport(const std::vector<SeekRecord>& seeks) {
  QJsonArray list;
  std::vector<double> latency, offsets, av;
  int failures = 0;
  for (const SeekRecord& seek : seeks) {
    QJsonObject one{{"fraction", seek.fraction}, {"target", seek.target}};
    if (seek.firstWall < 0) {
      ++failures;
      one["failed"] = true;
    } else {
      const double ms = (seek.firstWall - seek.issued) * 1000.0;
      latency.push_back(ms);
      offsets.push_back((seek.firstPts - seek.target) * 1000.0);
      one["latencyMs"] = ms;
      one["firstPts"] = seek.firstPts;
      if (!seek.avLater.empty()) {
        av.push_back(Median(seek.avLater));
        one["avHalfSecondAfterMs"] = av.back();
      }
    }
    list.append(one);
  }
  const auto [lowest, highest] = std::minmax_element(offsets.begin(), offsets.end());
  return QJsonObject{
      {"list", list},
      {"failures", failures},
      {"latencyMedianMs", Median(latency)},
      {"latencyWorstMs", Worst(latency)},
      {"firstPictureOffsetLowestMs", offsets.empty() ? 0.0 : *lowest},
      {"firstPictureOffsetHighestMs", offsets.empty() ? 0.0 : *highest},
      {"avHalfSecondAfterMedianMs", Median(av)},
      {"avHalfSecondAfterWorstMs", Worst(av)},
  };
}

int RunPlay(const QStringList& args) {
  QElapsedTimer processClock;
  processClock.start();
  PlayOptions options;
  const QString problem = ParseArgs(args, &options);
  if (!problem.isEmpty()) return ToolUsageError(problem);
  // The renderer's diagnostics and the debug categories only when asked for
  // (QT_LOGGING_RULES still decides over this).
  QLoggingCategory::setFilterRules(options.verbose ? "roavix.*.debug=true" : "*.debug=false");

  std::vector<SeekRecord> seeks;
  if (!options.seekAt.empty()) {
    const double duration = RecordingSeconds(options.file);
    for (double fraction : options.seekAt) {
      SeekRecord seek;
      seek.fraction = fraction;
      seek.target = fraction * duration;
      seeks.push_back(seek);
    }
  }
  std::vector<Shown> shown;
  bool endSeen = false;
  bool readError = false;
  double wallSeconds = 0;
  double firstShownWall;
  double endWall = -1;
  {
    StdoutToStderr redirect;
    firstShownWall = Play(options, processClock, &shown, &seeks, &wallSeconds, &endSeen, &endWall, &readError);
  }
  if (firstShownWall == -2) return 1;
  const QByteArray name = options.file.toLocal8Bit();

  std::vector<double> lateness, avDiff, steps;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ShownPictureInfo& picture = shown[i].info;
    // The first picture is shown as soon as it is decoded and the second
    // follows it at once (its due time counts from the seek or the open):
    // the pace, and with it lateness, starts with the third.
    if (i > 1) lateness.push_back((picture.shownTime - picture.dueTime) * 1000.0);
    if (picture.hasAudio && picture.speed == 1.0 && picture.audioClock > 0)
      avDiff.push_back(std::fabs(picture.audioClock - picture.pts) * 1000.0);
    if (i > 0 && picture.pts > shown[i - 1].info.pts) steps.push_back(picture.pts - shown[i - 1].info.pts);
  }
  double mediaSeconds = 0;
  if (!shown.empty()) {
    const auto [low, high] = std::minmax_element(
        shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.info.pts < b.info.pts; });
    mediaSeconds = high->info.pts - low->info.pts + Median(steps);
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
      {"readError", readError},
      {"endAfterLastPictureMs", endSeen && !shown.empty() ? (endWall - shown.back().wall) * 1000.0 : 0.0},
      {"startupSeconds", firstShownWall},
  };
  if (!seeks.empty()) report["seeks"] = SeekReport(seeks);
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Indented).constData());

  if (readError) {
    std::fprintf(stderr, "roavix-tool: %s could not be read to its end (a read error)\n", name.constData());
    return 1;
  }
  if (shown.empty()) {
    if (endSeen)
      std::fprintf(stderr, "roavix-tool: %s ended without showing a picture (no video that could be decoded)\n",
                   name.constData());
    else
      std::fprintf(stderr, "roavix-tool: no picture of %s was shown within %.0f s\n", name.constData(),
                   kNoPictureGiveUpSeconds);
    return 1;
  }
  if (endSeen && options.seconds <= 0 && seeks.empty()) {
    // A recording whose data ends early (cut short, or tables that point
    // past its end) ends where its pictures end: say so.
    const double stated = RecordingSeconds(options.file);
    const double reached = std::max_element(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
                             return a.info.pts < b.info.pts;
                           })->info.pts + Median(steps);
    if (stated - reached > kShortEndSeconds)
      std::fprintf(stderr, "roavix-tool: %s ended at %.1f s of its stated %.1f s (its data ends early)\n",
                   name.constData(), reached, stated);
  }
  for (const SeekRecord& seek : seeks) {
    if (seek.firstWall < 0) {
      std::fprintf(stderr, "roavix-tool: no picture after the seek to %.3f s\n", seek.target);
      return 1;
    }
  }
  return 0;
}

const ToolCommandRegistration registration({
    "play",
    "FILE [--speed S] [--seek F] [--seek-at F1,F2,...] [--seek-every T] [--seconds T] [--volume V] [--verbose]",
    "play a recording through the engine and report pacing and sync as JSON",
    RunPlay,
});

}  // namespace
