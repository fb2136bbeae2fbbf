// The viewer's playback cost on a real screen: the main window of the program
// (frame, view, engine, controller) plays one recording and every picture is
// painted by the video window. Reports JSON on stdout:
//   startSeconds      open command -> first picture painted
//   picturesShown     pictures the engine presented; picturesPainted: paints of them
//   mediaSeconds, wallSeconds, effectiveSpeed (media / wall from the first paint to the end)
//   cpuSeconds, cpuPerMediaSecond (user + system of the whole process over the same span)
//   seekLatencyMedianMs, seekLatencyWorstMs (slider release -> first painted picture at the target)
// Usage: viewer_play_bench FILE [--speed 1|2|3|4] [--seeks N] [--no-map]   (run under
// xvfb-run; --no-map hides the map panel, to see what the map costs)
extern "C" {
#include <libavformat/avformat.h>
}
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <vector>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "app/playback/view_playback.h"
#include "engine/engine.h"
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
  int speed = 1, seeks = 0;
  bool withMap = true;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--no-map") withMap = false;
    else if (args[i] == "--speed" && i + 1 < args.size()) speed = args[++i].toInt();
    else if (args[i] == "--seeks" && i + 1 < args.size()) seeks = args[++i].toInt();
    else file = args[i];
  }
  if (file.isEmpty() || !QFileInfo(file).isFile() || speed < 1 || speed > 4) {
    std::fprintf(stderr, "usage: viewer_play_bench FILE [--speed 1|2|3|4] [--seeks N] [--no-map]\n");
    return 2;
  }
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
    // viewer's CPU), looking every millisecond.
    auto waitFor = [&](const std::function<bool()>& pred, double limit) {
      const double end = clock.nsecsElapsed() / 1e9 + limit;
      if (pred()) return true;
      QEventLoop loop;
      QTimer look;
      look.setTimerType(Qt::PreciseTimer);
      QObject::connect(&look, &QTimer::timeout, [&] {
        if (pred() || clock.nsecsElapsed() / 1e9 >= end) loop.quit();
      });
      look.start(1);
      loop.exec();
      return pred();
    };

    paints.counting = true;
    const double openAt = clock.nsecsElapsed() / 1e9;
    if (!controller.OpenRecording(0)) return 1;
    const double cpuStart = CpuSeconds();
    if (speed > 1) controller.SetSpeedStep(speed + 2, true);
    waitFor([&] { return !paints.paints.empty() && [&] { std::lock_guard g(shownLock); return !shown.empty(); }(); },
            10);
    const double firstPaint = paints.paints.empty() ? openAt : paints.paints.front();

    // Seeks: release of the progress slider at a fraction, then the first
    // painted picture within a frame of the target.
    std::vector<double> latencies;
    const double fractions[] = {0.5, 0.2, 0.8, 0.35, 0.65, 0.1, 0.9, 0.45, 0.75, 0.25};
    for (int s = 0; s < seeks && duration > 0; ++s) {
      const double fraction = fractions[s % 10];
      const int position = static_cast<int>(fraction * controller.ProgressMax());
      const double target = double(position) / controller.ProgressMax() * duration;
      std::size_t from;
      {
        std::lock_guard g(shownLock);
        from = shown.size();
      }
      const double at = clock.nsecsElapsed() / 1e9;
      controller.Seek(position);
      double shownAt = -1;
      waitFor([&] {
        std::lock_guard g(shownLock);
        for (std::size_t k = from; k < shown.size(); ++k)
          if (std::abs(shown[k].pts - target) < 0.05 || (shown[k].pts > target && shown[k].pts < target + 0.5)) {
            shownAt = shown[k].at;
            return true;
          }
        return false;
      }, 5);
      if (shownAt < 0) continue;
      waitFor([&] { return !paints.paints.empty() && paints.paints.back() >= shownAt; }, 2);
      const auto painted = std::lower_bound(paints.paints.begin(), paints.paints.end(), shownAt);
      if (painted != paints.paints.end()) latencies.push_back((*painted - at) * 1000);
      waitFor([] { return false; }, 0.3);
    }
    const bool seeked = seeks > 0;

    // Play to the end.
    const bool ended = waitFor([&] { return player.IsOpen() && player.PositionUs() < 0; }, duration / speed + 30);
    const double endAt = clock.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuStart;
    paints.counting = false;
    EngineSetShowObserver(nullptr);
    playback.Shutdown();
    view.SetPlayback(nullptr);

    std::lock_guard g(shownLock);
    const double mediaSeconds = seeked ? 0 : duration;
    const double wall = endAt - firstPaint;
    report["startSeconds"] = firstPaint - openAt;
    report["picturesShown"] = static_cast<qint64>(shown.size());
    report["picturesPainted"] = static_cast<qint64>(paints.paints.size());
    report["mediaSeconds"] = mediaSeconds;
    report["wallSeconds"] = wall;
    report["effectiveSpeed"] = wall > 0 && !seeked ? mediaSeconds / wall : 0;
    report["cpuSeconds"] = cpu;
    report["cpuPerMediaSecond"] = mediaSeconds > 0 ? cpu / mediaSeconds : 0;
    report["seeks"] = static_cast<qint64>(latencies.size());
    report["seekLatencyMedianMs"] = Median(latencies);
    report["seekLatencyWorstMs"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    report["endSeen"] = ended;
  }
  std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
  UnloadStringBundle();
  SetAppDialogs(nullptr);
  return 0;
}
