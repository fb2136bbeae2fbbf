#pragma once
// Engine-wide values: one set for the program. Values shared by several
// threads without a lock are atomics.
//
// Locks, outermost first; a thread holding one takes only those below it:
//   1. liveStateLock (the state lock: the event thread holds it while it
//      works on the live state);
//   2. a state's pictureLock;
//   3. a packet queue's lock, observerLock, rendererLock (never two of
//      these at once).
// SDL's audio device lock is held around the audio callback, which takes
// the audio queue's lock (3) and no other. No lock is held while pushing
// or taking SDL events or while pausing or closing the audio device.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/window_message.h"
#include "render/renderable.h"

class IVideoTarget;
struct VideoState;
struct ShownPictureInfo;

namespace engine_wide {

// The video surface's size: pictures are converted to it when the video
// window has no size of its own, and a slot holds at least that much.
inline constexpr std::int32_t surfaceWidth = 1280;
inline constexpr std::int32_t surfaceHeight = 720;

// set by EngineInit, read-only while recordings play
inline int rgbMode = 0;
inline int desktopBits = 16;
inline AVPixelFormat converterFormat = AV_PIX_FMT_RGB565LE;
inline SurfaceFormat surfaceFormat = SurfaceFormat::R5G6B5;
inline IVideoTarget* videoWindow = nullptr;
// gets WM_RENDER_RESET and WM_PLAYBACK_ERROR; 0 = nobody
inline std::atomic<WindowHandle> notifyWindow{0};

// SDL event codes, registered by EngineInit
inline std::uint32_t EventAllocPicture = 0;
inline std::uint32_t EventRefresh = 0;
inline std::uint32_t EventQuit = 0;
inline std::uint32_t EventResume = 0;
inline std::uint32_t EventFinished = 0;

// atomic
inline std::atomic<int> rendererBusy{0};
inline std::atomic<int> drawSkipped{0};
inline std::atomic<int> resetCountdown{0};
// endReached: no recording is playing (none opened yet, closed, or played to
// its end): the sound queue then gives nothing. finished: the event thread
// had the live recording's end notice. The position queries go by the
// state's own `ended`, which comes first; finished only repeats it for the
// live state, and endReached is needed apart from both, being engine-wide.
inline std::atomic<int> endReached{1};
inline std::atomic<int> finished{0};
inline std::atomic<std::int64_t> lastDrawTick{0};
inline std::atomic<int> volume{50};
inline std::atomic<int> savedVolume{50};
inline std::atomic<VideoState*> openState{nullptr};

// The primary renderer. Engine threads take a reference under rendererLock
// and use it outside the lock, so a rebuild never frees a renderer in use.
inline std::mutex rendererLock;
inline std::shared_ptr<IRenderable> primaryRenderer;  // guarded by rendererLock
inline std::shared_ptr<IRenderable> PrimaryRenderer() {
  std::lock_guard guard(rendererLock);
  return primaryRenderer;
}

// The guard of every drawing: no engine thread calls the renderer while it
// is being rebuilt, and a drawing skipped because of that is noted (the
// rebuild waits for such a note). True when the caller may draw; the note
// is then cleared.
inline bool RendererFree() {
  if (rendererBusy.load()) {
    drawSkipped = 1;
    return false;
  }
  drawSkipped = 0;
  return true;
}
// The same guard where nothing is drawn when the renderer is free (or the
// drawing is left to a call that guards itself): true when busy, noted.
inline bool NoteIfRendererBusy() {
  if (!rendererBusy.load()) return false;
  drawSkipped = 1;
  return true;
}

// Events carry a state pointer and its serial; the event thread touches a
// state only while it is the live one, under liveStateLock, so an event left
// in the queue never reaches a released state.
inline std::mutex liveStateLock;
inline VideoState* liveState = nullptr;       // guarded by liveStateLock
inline std::uint64_t liveSerial = 0;          // guarded by liveStateLock
inline std::atomic<std::uint64_t> nextSerial{1};

// Called on the event thread for every picture shown (measurements).
inline std::mutex observerLock;
inline std::function<void(const ShownPictureInfo&)> showObserver;  // guarded by observerLock

}  // namespace engine_wide
