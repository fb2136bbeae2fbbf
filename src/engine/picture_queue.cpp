// The picture queue of two slots between the decoding thread, which fills
// them in turn, and the display side on the event thread, which shows them;
// at most one picture is pending. The event thread also makes the slots'
// buffers, on request of the decoding thread.
#include <SDL2/SDL.h>
#include <algorithm>
#include <new>

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/video_state.h"

using namespace engine_wide;

int SlotBytesPerPixel() { return rgbMode ? desktopBits / 8 : 2; }

void AllocateSlotBuffer(VideoState* vs) {
  PictureSlot& slot = vs->pictures[vs->pictureWriteIndex.load()];
  slot.sourceFormat = vs->allocPixelFormat.load();
  // At least the surface's size; more when the window is larger than that.
  const std::size_t bytes = std::max(vs->allocBytes.load(), static_cast<std::size_t>(surfaceWidth) * surfaceHeight *
                                                                SlotBytesPerPixel());
  slot.pixels.reset(new (std::nothrow) std::uint8_t[bytes]);
  slot.capacity = slot.pixels ? bytes : 0;
  std::lock_guard guard(vs->pictureLock);
  slot.allocated = 1;
  vs->pictureSignal.notify_all();
}

void NextPicture(VideoState* vs) {
  vs->pictureReadIndex = (vs->pictureReadIndex.load() + 1) % 2;
  std::lock_guard guard(vs->pictureLock);
  --vs->pictureCount;
  vs->pictureSignal.notify_all();
}

void ClearPictureQueue(VideoState* vs) {
  std::unique_lock guard(vs->pictureLock);
  vs->pictures[0].skip = vs->pictures[1].skip = 1;
  vs->pictureSignal.wait(guard, [vs] { return vs->pictureCount == 0 || vs->videoQueue.abortRequest.load(); });
  vs->videoCurrentPos = -1;
  vs->frameLastPts = kNoPts;
  vs->frameLastDuration = 0;
  vs->frameTimer = WallClock();
}

bool EnsureSlotBuffer(VideoState* vs, PictureSlot& slot, int pixelFormat, std::size_t bytes) {
  auto aborted = [vs] { return vs->videoQueue.abortRequest.load() != 0; };
  std::unique_lock guard(vs->pictureLock);
  if (slot.pixels && slot.capacity < bytes) slot.reallocate = 1;
  if (slot.pixels && !slot.reallocate) return true;
  slot.allocated = 0;
  slot.reallocate = 0;
  // The converter's view of the old buffer goes with it.
  av_buffer_unref(&slot.pixelRef);
  vs->allocPixelFormat = pixelFormat;
  vs->allocBytes = bytes;
  guard.unlock();
  PushEngineEvent(EventAllocPicture, vs);
  guard.lock();
  vs->pictureSignal.wait(guard, [&] { return slot.allocated || aborted(); });
  if (!slot.allocated) {
    guard.unlock();
    SDL_Event pending;
    const bool removed = SDL_PeepEvents(&pending, 1, SDL_GETEVENT, EventAllocPicture, EventAllocPicture) > 0;
    guard.lock();
    // Taken already: the event thread is about to make the buffer.
    if (!removed) vs->pictureSignal.wait(guard, [&] { return slot.allocated != 0; });
  }
  return !aborted();
}

int WaitForFreeSlot(VideoState* vs) {
  std::unique_lock guard(vs->pictureLock);
  auto stale = [vs] { return vs->decoderGeneration != vs->seekGeneration.load(); };
  // A state opened ahead holds its first picture until it takes over.
  vs->pictureSignal.wait(guard, [&] {
    return (vs->pictureCount < 1 && !vs->waiting.load()) || vs->videoQueue.abortRequest.load() || stale();
  });
  if (vs->videoQueue.abortRequest.load()) return -1;
  return stale() ? 0 : 1;
}

void CountPicture(VideoState* vs, int index) {
  vs->pictureWriteIndex = (index + 1) % 2;
  {
    std::lock_guard guard(vs->pictureLock);
    vs->pictures[index].skip = 0;
    ++vs->pictureCount;
    vs->picturesQueued.fetch_add(1);
  }
  // A paused display shows it (after a seek or a step).
  WakeEngine();
}
