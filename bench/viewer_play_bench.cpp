// The viewer's playback cost on a real screen: the main window of the program
// (frame, view, engine, controller) plays one recording and every picture is
// painted by the video window. Reports JSON on stdout:
//   startSeconds      open command -> first picture painted
//   picturesShown     pictures the engine presented; picturesPainted: paints of them
//   mediaSeconds, wallSeconds, effectiveSpeed (media / wall from the first paint to the end)
//   cpuSeconds, cpuPerMediaSecond (user + system of the whole process tree, the web
//     engine's helper processes included, over the same span)
//   xCpuSeconds (the X server's, with --x-pid, over the same span)
//   videoWidth, videoHeight (the video area in device pixels, to size a peer's window alike)
//   seekLatenciesMs, seekLandingsMs (slider release -> first painted picture near the
//     target; that picture's time minus the target), seekFailures, and their median and worst
//   with --paused S or --idle S instead of playing: the CPU over S seconds paused from a
//     second after a second of playing, or with nothing open from 2 s after the window
//     showed (cpuSeconds, xCpuSeconds: the web engine is still settling after its page
//     and the route's fit), then over the S seconds after those, once it has settled
//     (settledCpuSeconds, settledXCpuSeconds)
// Usage: viewer_play_bench FILE [--speed 1|2|3|4] [--seeks N] [--no-map] [--tiles DIR]
//          [--x-pid PID] [--paused S | --idle S]
// Run it under an X server with QT_QPA_PLATFORM=xcb; --no-map hides the map panel, to
// see what the map costs; --tiles points the map at a folder of tiles (z/x/y.png),
// through the settings of XDG_CONFIG_HOME.
extern "C" {
#include <libavformat/avformat.h>
}
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "app/view/view_playback.h"
#include "engine/engine.h"
#include "platform/app_settings.h"
#include "platform/logging_dialogs.h"
#include "platform/program_files.h"
#include "skin/local_strings.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ProcessTimes {
  long parent = 0;
  double cpu = 0;  // user + system seconds
};

// Fields of /proc/PID/stat; false when the process is gone.
bool ReadProcess(long pid, ProcessTimes* times) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto close = line.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 2));
  std::string state;
  long parent = 0;
  unsigned long long skip = 0, user = 0, system = 0;
  fields >> state >> parent;
  for (int i = 0; i < 9; ++i) fields >> skip;
  fields >> user >> system;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  times->parent = parent;
  times->cpu = (user + system) / tick;
  return true;
}

// CPU seconds of this process and all of its descendants now alive (the web
// engine's renderer and GPU processes), plus those of the children that ended.
// The look through /proc costs this process a few milliseconds: a span at
// rest reads its own CPU after that look at its start (the default) and
// before it at its end (ownFirst), to leave the look out.
double TreeCpuSeconds(bool ownFirst = false) {
  const double own = ownFirst ? CpuSeconds() : 0;
  std::map<long, ProcessTimes> all;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      ProcessTimes times;
      if (end && *end == 0 && pid > 0 && ReadProcess(pid, &times)) all[pid] = times;
    }
    closedir(proc);
  }
  std::vector<long> tree{static_cast<long>(getpid())};
  double cpu = ownFirst ? own : CpuSeconds();
  rusage ended{};
  getrusage(RUSAGE_CHILDREN, &ended);
  cpu += ended.ru_utime.tv_sec + ended.ru_utime.tv_usec / 1e6 + ended.ru_stime.tv_sec + ended.ru_stime.tv_usec / 1e6;
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, times] : all)
      if (times.parent == tree[i]) {
        tree.push_back(pid);
        cpu += times.cpu;
      }
  return cpu;
}

double ProcessCpuSeconds(long pid) {
  ProcessTimes times;
  return pid > 0 && ReadProcess(pid, &times) ? times.cpu : 0;
}

double DurationSeconds(const QString& path) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return 0;
  double seconds = 0;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->duration > 0) seconds = format->duration / 1e6;
  avformat_close_input(&format);
  return seconds;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Times of the paints of the video window that showed a picture: those once
// the engine has presented one (before it, the window paints black).
class PaintClock : public QObject {
 public:
  PaintClock(QWidget* window, const QElapsedTimer& clock) : window(window), clock(clock) {
    window->installEventFilter(this);
  }
  std::vector<double> paints;  // seconds on the bench's clock
  bool counting = false;
  std::atomic<bool> presented{false};  // set on the engine's thread

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window && event->type() == QEvent::Paint && counting && presented.load())
      paints.push_back(clock.nsecsElapsed() / 1e9);
    return false;
  }

 private:
  QWidget* window;
  const QElapsedTimer& clock;
};

struct Shown {
  double pts;
  double at;  // seconds on the bench's clock
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments().mid(1);
  QString file;
  QString tiles;
  int speed = 1, seeks = 0;
  long xPid = 0;
  double pausedSeconds = 0, idleSeconds = 0;
  bool withMap = true;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-map") withMap = false;
    else if (args[i] == "--speed" && i + 1 < args.size()) speed = args[++i].toInt();
    else if (args[i] == "--seeks" && i + 1 < args.size()) seeks = args[++i].toInt();
    else if (args[i] == "--tiles" && i + 1 < args.size()) tiles = args[++i];
    else if (args[i] == "--x-pid" && i + 1 < args.size()) xPid = args[++i].toLong();
    else if (args[i] == "--paused" && i + 1 < args.size()) pausedSeconds = args[++i].toDouble();
    else if (args[i] == "--idle" && i + 1 < args.size()) idleSeconds = args[++i].toDouble();
    else file = args[i];
  }
  if (file.isEmpty() || !QFileInfo(file).isFile() || speed < 1 || speed > 4) {
    std::fprintf(stderr,
                 "usage: viewer_play_bench FILE [--speed 1|2|3|4] [--seeks N] [--no-map] [--tiles DIR] "
                 "[--x-pid PID] [--paused S | --idle S]\n");
    return 2;
  }
  if (!tiles.isEmpty())
    WriteSetting(QStringLiteral("Settings/Map"), QStringLiteral("tileUrl"), QFileInfo(tiles).absoluteFilePath());
  const double duration = DurationSeconds(file);
  LoggingDialogs dialogs;
  SetAppDialogs(&dialogs);
  if (!LoadStringBundle(BesideProgram(StringBundleFileName()))) {
    std::fprintf(stderr, "viewer_play_bench: no string bundle beside the program\n");
    return 1;
  }

  QElapsedTimer clock;
  clock.start();
  std::mutex shownLock;
  std::vector<Shown> shown;  // guarded by shownLock
  QJsonObject report;
  {
    CMainFrame frame;
    if (!frame.Create()) return 1;
    CChildView& view = *frame.View();
    ViewPlayback playback(view);
    view.SetPlayback(&playback);
    frame.show();
    if (!withMap) view.MapPanel().hide();
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    PaintClock paints(view.VideoWindow0().Surface(), clock);
    EngineSetShowObserver([&](const ShownPictureInfo& picture) {
      std::lock_guard guard(shownLock);
      shown.push_back({picture.pts, clock.nsecsElapsed() / 1e9});
      paints.presented = true;
    });
    RecordingList& rows = view.ListPanel().Rows();
    if (!view.Catalogue().AddFile(QFileInfo(file).absoluteFilePath(), rows)) return 1;
    PlaybackController& controller = playback.Controller();
    IPlayer& player = playback.Player();

    // Waits in the event loop (not spinning, which would count as the
    // viewer's CPU), looking every `every` milliseconds.
    auto waitFor = [&](const std::function<bool()>& pred, double limit, int every = 1) {
      const double end = clock.nsecsElapsed() / 1e9 + limit;
      if (pred()) return true;
      QEventLoop loop;
      QTimer look;
      look.setTimerType(Qt::PreciseTimer);
      QObject::connect(&look, &QTimer::timeout, [&] {
        if (pred() || clock.nsecsElapsed() / 1e9 >= end) loop.quit();
      });
      look.start(every);
      loop.exec();
      return pred();
    };
    // Stays in the event loop for that long without waking up itself.
    auto idleFor = [&](double seconds) {
      QEventLoop loop;
      QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
      loop.exec();
    };
    // The CPU of the tree and of the X server over that many seconds at rest,
    // then over as many again once the web engine has settled.
    auto restFor = [&](const char* name, double seconds) {
      report[name] = seconds;
      for (const auto& [cpuKey, xKey] : {std::pair{"cpuSeconds", "xCpuSeconds"},
                                         std::pair{"settledCpuSeconds", "settledXCpuSeconds"}}) {
        const double cpu = TreeCpuSeconds(), x = ProcessCpuSeconds(xPid);
        idleFor(seconds);
        report[cpuKey] = TreeCpuSeconds(true) - cpu;
        report[xKey] = ProcessCpuSeconds(xPid) - x;
      }
    };

    if (idleSeconds > 0) {
      // Nothing open: what the window costs at rest.
      idleFor(2);
      restFor("idleSeconds", idleSeconds);
    }

    paints.counting = true;
    const double openAt = clock.nsecsElapsed() / 1e9;
    if (idleSeconds <= 0 && !controller.OpenRecording(0)) return 1;
    const double cpuStart = TreeCpuSeconds(), xStart = ProcessCpuSeconds(xPid);
    if (speed > 1) controller.SetSpeedStep(speed + 2, true);
    waitFor([&] { return !paints.paints.empty() && [&] { std::lock_guard g(shownLock); return !shown.empty(); }(); },
            idleSeconds > 0 ? 0 : 10);
    const double firstPaint = paints.paints.empty() ? openAt : paints.paints.front();
    const QWidget* surface = view.VideoWindow0().Surface();
    report["videoWidth"] = qRound(surface->width() * surface->devicePixelRatioF());
    report["videoHeight"] = qRound(surface->height() * surface->devicePixelRatioF());

    if (pausedSeconds > 0) {
      // Paused after a second of playing: what a still picture costs.
      idleFor(1);
      controller.Pause();
      idleFor(1);
      restFor("pausedSeconds", pausedSeconds);
    }
    if (pausedSeconds > 0 || idleSeconds > 0) {
      playback.Shutdown();
      view.SetPlayback(nullptr);
      EngineSetShowObserver(nullptr);
      std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
      std::fflush(stdout);
      std::_Exit(0);  // the figures are out; no need to wait for the web engine's teardown
    }

    // Seeks: release of the progress slider at a fraction, then the first
    // painted picture near the target (within a second: the old place is
    // farther away than that).
    std::vector<double> latencies, landings;
    int seekFailures = 0;
    for (int s = 0; s < seeks && duration > 0; ++s) {
      const double fraction = 0.05 + 0.9 * ((s * 37) % 100) / 100.0;
      const int position = static_cast<int>(fraction * controller.ProgressMax());
      const double target = double(position) / controller.ProgressMax() * duration;
      std::size_t from;
      {
        std::lock_guard g(shownLock);
        from = shown.size();
      }
      const double at = clock.nsecsElapsed() / 1e9;
      controller.Seek(position);
      double shownAt = -1, landing = 0;
      waitFor([&] {
        std::lock_guard g(shownLock);
        for (std::size_t k = from; k < shown.size(); ++k)
          if (std::abs(shown[k].pts - target) < 1.0) {
            shownAt = shown[k].at;
            landing = shown[k].pts - target;
            return true;
          }
        return false;
      }, 5);
      if (shownAt < 0) {
        ++seekFailures;
        continue;
      }
      waitFor([&] { return !paints.paints.empty() && paints.paints.back() >= shownAt; }, 2);
      const auto painted = std::lower_bound(paints.paints.begin(), paints.paints.end(), shownAt);
      if (painted == paints.paints.end()) {
        ++seekFailures;
        continue;
      }
      latencies.push_back((*painted - at) * 1000);
      landings.push_back(landing * 1000);
      idleFor(0.5);
    }
    const bool seeked = seeks > 0;

    // Play to the end.
    const bool ended =
        waitFor([&] { return player.IsOpen() && player.PositionUs() < 0; }, duration / speed + 30, 10);
    const double endAt = clock.nsecsElapsed() / 1e9;
    const double cpu = TreeCpuSeconds() - cpuStart, xCpu = ProcessCpuSeconds(xPid) - xStart;
    paints.counting = false;
    EngineSetShowObserver(nullptr);
    playback.Shutdown();
    view.SetPlayback(nullptr);

    std::lock_guard g(shownLock);
    const double mediaSeconds = seeked ? 0 : duration;
    const double wall = endAt - firstPaint;
    auto list = [](const std::vector<double>& values) {
      QJsonArray out;
      for (double v : values) out.append(std::round(v * 10) / 10);
      return out;
    };
    auto worst = [](const std::vector<double>& values, bool absolute) {
      double w = 0;
      for (double v : values) w = std::max(w, absolute ? std::abs(v) : v);
      return w;
    };
    report["startSeconds"] = firstPaint - openAt;
    report["picturesShown"] = static_cast<qint64>(shown.size());
    report["picturesPainted"] = static_cast<qint64>(paints.paints.size());
    report["mediaSeconds"] = mediaSeconds;
    report["wallSeconds"] = wall;
    report["effectiveSpeed"] = wall > 0 && !seeked ? mediaSeconds / wall : 0;
    report["cpuSeconds"] = cpu;
    report["xCpuSeconds"] = xCpu;
    report["cpuPerMediaSecond"] = mediaSeconds > 0 ? cpu / mediaSeconds : 0;
    report["seeks"] = static_cast<qint64>(latencies.size());
    report["seekFailures"] = seekFailures;
    report["seekLatenciesMs"] = list(latencies);
    report["seekLandingsMs"] = list(landings);
    report["seekLatencyMedianMs"] = Median(latencies);
    report["seekLatencyWorstMs"] = worst(latencies, false);
    report["seekLandingWorstMs"] = worst(landings, true);
    report["endSeen"] = ended;
  }
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
  UnloadStringBundle();
  SetAppDialogs(nullptr);
  return 0;
}
