// Playing on from one recording to the next without a gap: the next one is
// opened ahead as the live state's follower; its threads read and decode
// while the live one plays, and its first picture waits, converted, in its
// picture queue. When the live state has shown its last picture, the event
// thread makes the follower live: its first picture is due one picture time
// after the last one, at the same speed, and the state before it stops.
#include "engine/engine.h"
#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kRefreshWaitSteps = 1000;

// The live state has nothing more to show.
bool LastPictureShown(VideoState* vs) {
  if (vs->ended.load()) return true;
  return vs->HasVideo() && vs->readAtEnd.load() && VideoComplete(vs);
}

// Stops the follower of vs and frees it. Its threads are stopped while it is
// still known as the follower, so that the event thread serves them until
// they are gone.
void ReleaseFollower(VideoState* vs) {
  VideoState* next = vs->follower.load();
  if (!next) return;
  next->abortRequest = 1;
  if (next->readThread.joinable()) next->readThread.join();
  if (next->refreshThread.joinable()) next->refreshThread.join();
  for (int i = 0; i < kRefreshWaitSteps && next->refreshPending.load(); ++i) EngineSleepMs(5);
  {
    std::lock_guard guard(liveStateLock);
    vs->follower = nullptr;
  }
  ReleaseState(next);
}

}  // namespace

bool HandOverIfDue(VideoState* vs) {
  VideoState* next = vs->follower.load();
  if (!next || !LastPictureShown(vs)) return false;
  next->speed = vs->speed.load();
  next->showOnPrimary = vs->showOnPrimary.load();
  // Its first picture is due one picture time after the last one shown.
  next->frameTimer = vs->frameTimer.load();
  next->frameLastDuration = vs->frameLastDuration.load();
  {
    // A pause or a play given to vs from here on goes to next (see
    // EnginePlay); one given before is next's too, a play still pending
    // included: its event, addressed to vs, would find vs no longer live.
    std::lock_guard oldGuard(vs->pauseLock);
    std::lock_guard newGuard(next->pauseLock);
    next->paused = vs->paused.load();
    next->resumePending = vs->resumePending;
    CarryOutPlay(next);
    // The flags before the follower is let go: the read thread of vs looks
    // at either to leave the volume alone.
    vs->successor = next;
    vs->handedOver = 1;
  }
  vs->follower = nullptr;
  vs->abortRequest = 1;
  vs->audioQueue.Abort();  // what is left of its sound is not played over the next one's
  liveState = next;
  liveSerial = next->serial;
  openState = next;
  finished = 0;
  endReached = 0;
  {
    std::lock_guard guard(next->pictureLock);
    next->waiting = 0;
    next->pictureSignal.notify_all();
  }
  WakeEngine();  // its refresh thread slept while it waited
  return true;
}

VideoState* EngineOpenNext(VideoState* vs, const QString& folder, const QByteArray& fileName) {
  if (!vs || !vs->containerOpen.load() || vs->ended.load() || vs->handedOver.load() || vs->follower.load())
    return nullptr;
  return OpenVideoState(folder, fileName.toStdString(), vs);
}

VideoState* EngineAdvance(VideoState* vs) {
  while (vs && vs->handedOver.load()) {
    VideoState* next = vs->successor;
    ReleaseState(vs);
    vs = next;
  }
  return vs;
}

void EngineCloseFollower(VideoState* vs) {
  if (vs) ReleaseFollower(vs);
}
