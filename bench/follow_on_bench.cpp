// Playing a trip through the engine in real time, one recording after the
// other: the wall-clock gap between the last picture of one recording and
// the first of the next, with the next opened ahead (the viewer's way on a
// trip) and, as the baseline in the same run, with the next opened only once
// the one before has ended (the quickest a player without it can be). Both
// are given against the median time between pictures within a recording.
// Usage: follow_on_bench RECORDING RECORDING...  (run with SDL_AUDIODRIVER=dummy
// on a machine without sound); JSON on stdout.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "render/video_target.h"

namespace {

class NoWindow : public IVideoTarget {
 public:
  int ScreenDepth() const override { return 32; }
  void Present(std::shared_ptr<VideoSurface>, std::shared_ptr<OverlayStore>) override {}
};

struct Shown {
  double pts;
  double at;
};

std::mutex lock;
std::vector<Shown> shown;

VideoState* Open(const QString& path, VideoState* follows) {
  const QFileInfo info(path);
  const QString folder = info.absolutePath() + '/';
  const QByteArray name = QFile::encodeName(info.fileName());
  if (follows) return EngineOpenNext(follows, folder, name);
  EngineResetSlots();
  VideoState* vs = EngineOpen(folder, name);
  if (vs) EngineSetShowOnPrimary(vs, 1);
  return vs;
}

void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// Plays the recordings one after another; false when one does not open.
bool PlayTrip(const QStringList& paths, bool ahead) {
  {
    std::lock_guard guard(lock);
    shown.clear();
  }
  VideoState* vs = Open(paths[0], nullptr);
  if (!vs) return false;
  for (int i = 1; i < paths.size(); ++i) {
    if (ahead) {
      // The last second: the next is opened, then it takes over by itself.
      while (EnginePositionUs(vs) >= 0 && EnginePositionUs(vs) < EngineDurationUs(vs) - 1000000) Sleep();
      if (!Open(paths[i], vs)) return false;
      VideoState* next = vs;
      for (int wait = 0; (next = EngineAdvance(vs)) == vs; ++wait) {
        if (wait > 6000) return false;  // half a minute without taking over
        Sleep();
      }
      vs = next;
    } else {
      while (EnginePositionUs(vs) >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EngineClose(vs);
      if (!(vs = Open(paths[i], nullptr))) return false;
    }
  }
  while (EnginePositionUs(vs) >= 0) Sleep();
  EngineClose(vs);
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The gaps at the joins (where the timestamps go back) and the median time
// between pictures elsewhere, in milliseconds.
QJsonObject Measure(const char* way) {
  std::lock_guard guard(lock);
  QJsonArray joins;
  std::vector<double> within;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const double ms = (shown[i].at - shown[i - 1].at) * 1000;
    if (shown[i].pts < shown[i - 1].pts - 1.0) joins.append(ms);
    else within.push_back(ms);
  }
  const double interval = Median(within);
  double worst = 0;
  for (const auto& j : joins) worst = std::max(worst, j.toDouble());
  return {{"way", way},
          {"pictures", static_cast<int>(shown.size())},
          {"join_gaps_ms", joins},
          {"median_interval_ms", interval},
          {"worst_join_in_intervals", interval > 0 ? worst / interval : 0}};
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList paths = app.arguments().mid(1);
  if (paths.size() < 2) {
    std::fprintf(stderr, "usage: follow_on_bench RECORDING RECORDING...\n");
    return 2;
  }
  NoWindow window;
  if (EngineInit(&window) != 1) return 1;
  EngineSetShowObserver([](const ShownPictureInfo& info) {
    std::lock_guard guard(lock);
    shown.push_back({info.pts, info.shownTime});
  });
  QJsonArray runs;
  for (bool ahead : {false, true}) {
    if (!PlayTrip(paths, ahead)) {
      std::fprintf(stderr, "follow_on_bench: a recording did not open or play on\n");
      EngineShutdown();
      return 1;
    }
    runs.append(Measure(ahead ? "opened ahead" : "opened at the end (baseline)"));
  }
  EngineSetShowObserver(nullptr);
  EngineShutdown();
  std::printf("%s\n", QJsonDocument(QJsonObject{{"runs", runs}}).toJson().constData());
  return 0;
}
