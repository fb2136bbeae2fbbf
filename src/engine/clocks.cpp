// Clocks, display pacing, pause and the audio drift compensation. The video
// clock is the master: pictures are shown at the pace of their timestamps
// divided by the speed, and the sound is stretched a little to follow.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kRefreshTickMs = 1;
constexpr int kNotDueSleepMs = 5;
// A distance between two pictures at or above this is a gap, not a duration.
constexpr double kMaxFrameDuration = 1.0;
// How far sound and picture may be apart on average before the sound is
// corrected (seconds): far below what anyone notices, above the averaged
// jitter of the clocks.
constexpr double kAudioSyncBand = 0.001;
// Per audio frame, the share of the averaged difference taken out at once
// and the share learnt into the lasting correction of the device's pace.
constexpr double kPaceProportional = 0.2;
constexpr double kPaceLearning = 0.01;
constexpr double kPaceLearningLimit = 0.02;  // seconds

}  // namespace

// A clock that read `pts` when the wall clock read pts - drift and has run
// at the playing speed since (at normal speed: the wall clock + drift).
static double RunningClock(double pts, double drift, double speed) {
  return pts + (WallClock() - (pts - drift)) * speed;
}

double AudioClockNow(VideoState* vs) {
  if (vs->paused.load()) return vs->audioCurrentPts.load();
  return RunningClock(vs->audioCurrentPts.load(), vs->audioCurrentPtsDrift.load(), vs->speed.load());
}

double VideoClockNow(VideoState* vs) {
  if (vs->paused.load()) return vs->videoCurrentPts.load();
  return RunningClock(vs->videoCurrentPts.load(), vs->videoCurrentPtsDrift.load(), vs->speed.load());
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

void CarryOutPlay(VideoState* vs) {
  if (!vs->resumePending) return;  // a pause or a step came after the play
  vs->resumePending = false;
  const double now = WallClock();
  // The clock of the picture on screen goes on from where it stood.
  if (vs->paused.load()) vs->videoCurrentPtsDrift = vs->videoCurrentPts.load() - now;
  vs->paused = 0;
  vs->frameTimer = now;
  WakeEngine();
}

// Waiting to take over, or paused with no picture waiting (one after a seek
// or a step would be) and no rebuild of the renderer counting events: a
// refresh would do nothing, so the refresh thread sleeps until woken.
static bool NothingToRefresh(VideoState* vs) {
  // A recording opened ahead shows nothing until it takes over.
  if (vs->waiting.load()) return true;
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
    // A tick, cut short by a new picture.
    EngineWaitForWake(seen, kRefreshTickMs);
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
  vs->audioDiffThreshold = wantedRate > 0 ? kAudioSyncBand : 0;
  vs->audioPaceCorrection = 0;
}

// The sound follows the picture in two parts: a share of the averaged
// difference taken out at once, and a lasting correction learnt from it for
// a device whose pace is not its rate's (a disk device that sleeps whole
// milliseconds runs 1.6 % fast; a busy machine slows one down). Without the
// lasting part such a device would hold the sound at the edge of the band.
int AdjustAudioSamples(VideoState* vs, int sampleCount) {
  if (!vs->HasVideo()) return sampleCount;
  const double diff = AudioClockNow(vs) - MasterClockNow(vs);
  if (!(diff < kAvNoSyncThreshold)) {
    vs->audioDiffAvgCount = 0;
    vs->audioDiffCum = 0;
    return sampleCount;
  }
  const int minimum = sampleCount * (100 - kSampleCorrectionPercent) / 100;
  const int maximum = sampleCount * (100 + kSampleCorrectionPercent) / 100;
  const auto corrected = [&](double share) {
    const long wanted = sampleCount + std::lround(share * sampleCount);
    return static_cast<int>(std::clamp<long>(wanted, minimum, maximum));
  };
  vs->audioDiffCum = diff + vs->audioDiffAvgCoef * vs->audioDiffCum;
  if (vs->audioDiffAvgCount < kAudioDiffAvgCount) {
    ++vs->audioDiffAvgCount;
    return corrected(vs->audioPaceCorrection);
  }
  const double average = vs->audioDiffCum * (1.0 - vs->audioDiffAvgCoef);
  if (std::fabs(average) < vs->audioDiffThreshold || sampleCount <= 0)
    return corrected(vs->audioPaceCorrection);
  // The difference as a share of this frame's samples, which play the
  // recording at the block's tempo.
  const double share = average / vs->audioBlockTempo * vs->sourceParams.rate / sampleCount;
  constexpr double kMostShare = kSampleCorrectionPercent / 100.0;
  // A large difference comes of a start or a stall, not of the pace.
  if (std::fabs(average) < kPaceLearningLimit)
    vs->audioPaceCorrection = std::clamp(vs->audioPaceCorrection + kPaceLearning * share, -kMostShare, kMostShare);
  return corrected(vs->audioPaceCorrection + kPaceProportional * share);
}
