// The engine's events on SDL's event queue.
#include "engine/event_queue.h"

#include <SDL2/SDL.h>

#include "engine/engine_wide.h"
#include "engine/video_state.h"

using namespace engine_wide;

namespace {

constexpr int kEventCount = 5;

// Posted with every engine event: the event thread sleeps on it while its
// queue is empty. (SDL_WaitEvent looks into the queue every millisecond when
// SDL has no video subsystem to wait on, which keeps an idle viewer busy.)
// Made once and kept for the program's life, so that no late push meets it
// freed.
SDL_sem* wake = nullptr;

}  // namespace

bool OpenEngineEvents() {
  const Uint32 first = SDL_RegisterEvents(kEventCount);
  if (first == static_cast<Uint32>(-1)) return false;
  EventAllocPicture = first;
  EventRefresh = first + 1;
  EventQuit = first + 2;
  EventResume = first + 3;
  EventFinished = first + 4;
  if (!wake) wake = SDL_CreateSemaphore(0);
  return wake != nullptr;
}

bool PushEngineEvent(std::uint32_t code, VideoState* vs) {
  SDL_Event event{};
  event.type = code;
  event.user.code = 0;  // channel
  event.user.data1 = vs;
  event.user.data2 = vs ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(vs->serial)) : nullptr;
  const bool pushed = SDL_PushEvent(&event) > 0;
  if (pushed && wake) SDL_SemPost(wake);
  return pushed;
}

void WaitForEngineEvent(std::uint32_t ms) { SDL_SemWaitTimeout(wake, ms); }
