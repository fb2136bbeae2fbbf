// The engine's event thread.
#include "engine/event_thread.h"

#include <SDL2/SDL.h>
#include <thread>

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/video_state.h"
#include "platform/message_ids.h"
#include "platform/window_message.h"

using namespace engine_wide;

namespace {

// Events that SDL itself queues (none that the engine handles) are looked
// for at least this often (ms).
constexpr Uint32 kIdleLookMs = 1000;

std::thread eventThread;

// Runs fn with the event's state while it is still the live one.
template <typename Fn>
void WithLiveState(const SDL_Event& event, Fn fn) {
  auto* vs = static_cast<VideoState*>(event.user.data1);
  const auto serial = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(event.user.data2));
  std::lock_guard guard(liveStateLock);
  // The pointer alone is not enough: a new state may get the address of a released one, and then
  // the serial differs. The lock is held through fn, so ReleaseState cannot delete the state
  // meanwhile.
  if (vs && vs == liveState && serial == liveSerial) fn(vs);
}

// Runs fn with the event's state while it is the live one's follower (opened
// ahead; it is released only after it stopped being the follower).
template <typename Fn>
void WithFollower(const SDL_Event& event, Fn fn) {
  auto* vs = static_cast<VideoState*>(event.user.data1);
  const auto serial = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(event.user.data2));
  std::lock_guard guard(liveStateLock);
  if (vs && liveState && vs == liveState->follower.load() && serial == vs->serial) fn(vs);
}

// Runs once per received event. At 0 it looks for a lost device, at 1 it asks for another rebuild,
// above that it counts down. Setting rendererBusy before posting keeps the next event from posting
// a second time.
void RebuildWatch() {
  const int countdown = resetCountdown.load();
  if (countdown <= 0) {
    auto renderer = PrimaryRenderer();
    if (renderer && renderer->DeviceLost() && !rendererBusy.load()) {
      rendererBusy = 1;
      if (WindowHandle target = notifyWindow.load()) PostMessage(target, WM_RENDER_RESET);
    }
  } else if (countdown == 1) {
    resetCountdown = 0;
    rendererBusy = 1;
    if (WindowHandle target = notifyWindow.load()) PostMessage(target, WM_RENDER_RESET);
  } else {
    resetCountdown = countdown - 1;
  }
}

void EventLoop() {
  EngineSleepMs(1);
  SDL_Event event;
  for (;;) {
    if (!SDL_PollEvent(&event)) {
      WaitForEngineEvent(kIdleLookMs);
      continue;
    }
    RebuildWatch();
    const Uint32 code = event.type;
    if (code == SDL_QUIT || code == EventQuit) break;
    if (code == EventAllocPicture) {
      WithLiveState(event, [](VideoState* vs) { AllocateSlotBuffer(vs); });
      WithFollower(event, [](VideoState* vs) { AllocateSlotBuffer(vs); });
    } else if (code == EventRefresh) {
      WithLiveState(event, [](VideoState* vs) {
        if (!vs->refreshThreadDone.load()) RefreshPicture(vs);
        vs->refreshPending = 0;
        HandOverIfDue(vs);
      });
      // A follower shows nothing before it takes over.
      WithFollower(event, [](VideoState* vs) { vs->refreshPending = 0; });
    } else if (code == EventResume) {
      WithLiveState(event, [](VideoState* vs) {
        std::lock_guard guard(vs->pauseLock);
        CarryOutPlay(vs);
      });
    } else if (code == EventFinished) {
      WithLiveState(event, [](VideoState* vs) {
        if (!HandOverIfDue(vs)) finished = 1;
      });
    }
    EngineSleepMs(1);
  }
}

}  // namespace

bool StartEventThread() {
  if (!OpenEngineEvents()) return false;
  eventThread = std::thread(EventLoop);
  return true;
}

void StopEventThread() {
  // The quit event queues behind those already waiting, so these are handled before the join
  // returns.
  PushEngineEvent(EventQuit, nullptr);
  if (eventThread.joinable()) eventThread.join();
}
