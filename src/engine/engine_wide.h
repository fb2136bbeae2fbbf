#pragma once
// Engine-wide values: one set for the program. Values shared by several
// threads without a lock are atomics.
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
