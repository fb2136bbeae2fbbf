// Clocks, display pacing, pause and the audio drift compensation. The video
// clock is the master: pictures are shown at the pace of their timestamps
// divided by the speed, and the sound is stretched a little to follow.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kRefreshTickMs = 1;
constexpr int kNotDueSleepMs = 5;
// A distance between two pictures at or above this is a gap, not a duration.
constexpr double kMaxFrameDuration = 1.0;

}  // namespace

double AudioClockNow(VideoState* vs) {
  if (vs->paused.load()) return vs->audioCurrentPts.load();
  return WallClock() + vs->audioCurrentPtsDrift.load();
}

double VideoClockNow(VideoState* vs) {
  if (vs->paused.load()) return vs->videoCurrentPts.load();
  return WallClock() + vs->videoCurrentPtsDrift.load();
}

double MasterClockNow(VideoState* vs) { return vs->HasVideo() ? VideoClockNow(vs) : AudioClockNow(vs); }

void SetVideoClock(VideoState* vs, double pts, std::int64_t pos) {
  vs->videoCurrentPts = pts;
  vs->videoCurrentPtsDrift = pts - WallClock();
  vs->videoCurrentPos = pos;
  vs->frameLastPts = pts;
}

void TogglePause(VideoState* vs) {
  if (vs->paused.load()) {
    const double now = WallClock();
    vs->frameTimer = vs->frameTimer.load() + now + vs->videoCurrentPtsDrift.load() - vs->videoCurrentPts.load();
    if (vs->readPauseResult.load() != AVERROR(ENOSYS)) {
      vs->videoCurrentPts = now + vs->videoCurrentPtsDrift.load();
      vs->videoCurrentPtsDrift = vs->videoCurrentPts.load() - now;
    }
  }
  vs->paused = !vs->paused.load();
  WakeEngine();
}

// Paused with no picture waiting (one after a seek or a step would be) and
// no rebuild of the renderer counting events: a refresh would do nothing, so
// the refresh thread and the event thread sleep until woken.
static bool NothingToRefresh(VideoState* vs) {
  if (!vs->paused.load() || resetCountdown.load() > 0) return false;
  std::lock_guard guard(vs->pictureLock);
  return vs->pictureCount == 0;
}

void RefreshLoop(VideoState* vs) {
  while (!vs->abortRequest.load()) {
    const std::uint64_t seen = EngineWakeSeen();
    if (NothingToRefresh(vs)) {
      EngineWaitForWake(seen);
      continue;
    }
    if (!vs->refreshPending.exchange(1)) {
      if (!PushEngineEvent(EventRefresh, vs)) vs->refreshPending = 0;
    }
    EngineSleepMs(kRefreshTickMs);
  }
  vs->refreshThreadDone = 1;
}

void RefreshPicture(VideoState* vs) {
  if (!vs->HasVideo()) return;
  for (;;) {
    {
      std::lock_guard guard(vs->pictureLock);
      if (vs->pictureCount == 0) return;
    }
    PictureSlot& slot = vs->pictures[vs->pictureReadIndex.load()];
    int skip;
    {
      std::lock_guard guard(vs->pictureLock);
      skip = slot.skip;
    }
    if (skip) {
      NextPicture(vs);
      continue;
    }
    const double distance = slot.pts - vs->frameLastPts.load();
    if (distance > 0 && distance < kMaxFrameDuration) vs->frameLastDuration = distance;
    const double delay = vs->frameLastDuration.load() / vs->speed.load();
    const double now = WallClock();
    double frameTimer = vs->frameTimer.load();
    const bool noWait = vs->noWait.load();
    if (!noWait && now < frameTimer + delay) {
      if (vs->redrawPending.exchange(0)) RedrawPicture(vs);
      // Up to the picture's time, a few milliseconds at most.
      const double untilDue = (frameTimer + delay - now) * 1000.0;
      EngineSleepMs(std::clamp(static_cast<int>(std::ceil(untilDue)), 1, kNotDueSleepMs));
      return;
    }
    const bool firstOfStart = vs->frameLastPts.load() == kNoPts;
    const double due = noWait || firstOfStart ? now : frameTimer + delay;
    if (firstOfStart) {
      // The first picture after the open or a seek sets the pace of the
      // ones after it, whenever it was ready.
      vs->frameTimer = now;
    } else if (delay > 0) {
      // Fallen behind by several pictures' time: jump by whole delays
      // instead of hurrying through the missed ones.
      frameTimer += delay * std::max(1.0, std::floor((now - frameTimer) / delay));
      vs->frameTimer = frameTimer;
    }
    {
      std::lock_guard guard(vs->pictureLock);
      SetVideoClock(vs, slot.pts, slot.pos);
    }
    vs->shownGeneration = slot.generation;
    ShowPicture(vs);
    {
      std::lock_guard guard(observerLock);
      if (showObserver) {
        ShownPictureInfo info{slot.pts, due, now, vs->HasAudio(), vs->HasAudio() ? AudioClockNow(vs) : 0.0,
                              vs->speed.load(), slot.generation - 1};
        showObserver(info);
      }
    }
    NextPicture(vs);
    // The last picture: the end is known at once, not at the read thread's
    // next look.
    if (vs->readAtEnd.load() && RecordingComplete(vs)) DeclareEnd(vs, now);
    return;
  }
}

void ShowPicture(VideoState* vs) {
  drawSkipped = rendererBusy.load();
  PictureSlot& slot = vs->pictures[vs->pictureReadIndex.load()];
  if (!slot.pixels) return;
  lastDrawTick = TickCount();
  if (vs->showOnPrimary.load() != 1 || !RendererFree()) return;
  if (auto renderer = PrimaryRenderer()) renderer->ShowNextPicture(vs->pictureReadIndex.load());
}

void RedrawPicture(VideoState* vs) {
  lastDrawTick = TickCount();
  if (vs->showOnPrimary.load() != 1 || !RendererFree()) return;
  if (auto renderer = PrimaryRenderer()) renderer->Repaint();
}

void SetupAudioDriftAveraging(VideoState* vs, int wantedRate) {
  vs->audioDiffAvgCoef = std::exp(std::log(0.01) / kAudioDiffAvgCount);
  vs->audioDiffAvgCount = 0;
  vs->audioDiffCum = 0;
  // Two device buffers' worth of sample frames, in seconds.
  vs->audioDiffThreshold = wantedRate > 0 ? 2.0 * 1024 / wantedRate : 0;
}

int AdjustAudioSamples(VideoState* vs, int sampleCount) {
  if (!vs->HasVideo()) return sampleCount;
  const double diff = AudioClockNow(vs) - MasterClockNow(vs);
  if (!(diff < kAvNoSyncThreshold)) {
    vs->audioDiffAvgCount = 0;
    vs->audioDiffCum = 0;
    return sampleCount;
  }
  vs->audioDiffCum = diff + vs->audioDiffAvgCoef * vs->audioDiffCum;
  if (vs->audioDiffAvgCount < kAudioDiffAvgCount) {
    ++vs->audioDiffAvgCount;
    return sampleCount;
  }
  const double average = vs->audioDiffCum * (1.0 - vs->audioDiffAvgCoef);
  if (std::fabs(average) < vs->audioDiffThreshold) return sampleCount;
  int wanted = sampleCount + static_cast<int>(diff * vs->sourceParams.rate);
  const int minimum = sampleCount * (100 - kSampleCorrectionPercent) / 100;
  const int maximum = sampleCount * (100 + kSampleCorrectionPercent) / 100;
  return std::clamp(wanted, minimum, maximum);
}
