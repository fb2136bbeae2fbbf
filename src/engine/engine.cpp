// The engine façade.
#include "engine/engine.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>

#include "engine/engine_clock.h"
#include "engine/engine_wide.h"
#include "engine/event_queue.h"
#include "engine/event_thread.h"
#include "engine/video_state.h"
#include "platform/window_message.h"
#include "render/render_log.h"
#include "render/caption_overlays.h"
#include "render/software_render_impl.h"
#include "render/video_target.h"

using namespace engine_wide;

namespace {

constexpr Uint32 kSdlParts = SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
constexpr int kResetRetryEvents = 2000;
constexpr int kCaptionMaxChars = 100;
constexpr int kShadowCaptionId = kCaptionPlacements[0].id;
constexpr int kLightCaptionId = kCaptionPlacements[1].id;
constexpr int kFullScreenOverlayId = 1;

bool engineStarted = false;

// Locks the pause state of vs or, once vs has handed over, of the state
// that took over: the caller's pointer can be a moment behind a hand-over,
// and what it asks for is meant for the recording that plays on.
VideoState* LockPauseState(VideoState* vs, std::unique_lock<std::mutex>& guard) {
  for (;;) {
    guard = std::unique_lock(vs->pauseLock);
    if (!vs->handedOver.load()) return vs;
    guard.unlock();
    vs = vs->successor;
  }
}

// Sets the speed. Back at a speed with sound from one without, the sound of
// the place on screen is gone (the read thread dropped it and read on), so
// the recording is sought to the picture on screen: the sound starts again
// with it as after any seek. A seek already pending does the same.
void SetSpeed(VideoState* vs, double speed) {
  const double before = vs->speed.exchange(speed);
  if (!SpeedHasSound(speed) || SpeedHasSound(before) || !vs->HasAudio() || !vs->HasVideo()) return;
  if (!vs->containerOpen.load() || vs->ended.load() || vs->seekRequest.load()) return;
  const double shown = vs->videoCurrentPts.load();
  vs->seekFlags = vs->seekFlags.load() & ~kSeekByteFlag;
  vs->seekTarget = static_cast<std::int64_t>(std::max(shown + SeekSettleDistance(vs), 0.0) * 1000000.0);
  vs->seekRelative = 0;
  vs->seekRequest = 1;
  WakeEngine();
}

// Makes the primary renderer on the video window: 0 when both steps worked.
std::shared_ptr<IRenderable> MakeRenderer(const char* initTag, const char* surfaceTag, bool* ok) {
  auto renderer = std::make_shared<SoftwareRenderImpl>();
  const RenderResult init = renderer->Initialize(videoWindow, 1);
  if (initTag) RenderDiagnostic(initTag, static_cast<unsigned>(init));
  const RenderResult surface = renderer->CreateVideoSurface(surfaceWidth, surfaceHeight, surfaceFormat);
  if (surfaceTag) RenderDiagnostic(surfaceTag, static_cast<unsigned>(surface));
  *ok = init >= 0 && surface >= 0;
  // Handed back even when a step failed, because EngineInit tries another surface format on the
  // same object.
  return renderer;
}

void SetRenderer(std::shared_ptr<IRenderable> renderer) {
  std::lock_guard guard(rendererLock);
  primaryRenderer = std::move(renderer);
}

}  // namespace

int EngineInit(IVideoTarget* window, WindowHandle notifyTarget) {
  if (engineStarted) return 1;
  notifyWindow = notifyTarget;
  av_log_set_level(AV_LOG_QUIET);
  av_log_set_flags(AV_LOG_SKIP_REPEATED);
  // SIGINT and SIGTERM end the program as they always do: SDL would turn
  // them into a quit event that stops the engine's event thread and leaves
  // the program running.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(kSdlParts) != 0) return 0;
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
  rgbMode = 0;
  surfaceFormat = SurfaceFormat::YUY2;
  PrepareFlushPacket();
  if (!StartEventThread()) {
    SDL_QuitSubSystem(kSdlParts);
    return 0;
  }
  engineStarted = true;

  videoWindow = window;
  bool ok = false;
  auto renderer = MakeRenderer("[0]", "[1]", &ok);
  if (!ok) {
    // No YUY2 surface: RGB surfaces in the screen's depth.
    rgbMode = 1;
    desktopBits = window ? window->ScreenDepth() : 32;
    if (desktopBits == 32) {
      converterFormat = AV_PIX_FMT_BGRA;
      surfaceFormat = SurfaceFormat::A8R8G8B8;
    } else {
      converterFormat = AV_PIX_FMT_RGB565LE;
      surfaceFormat = SurfaceFormat::R5G6B5;
    }
    const RenderResult second = renderer->CreateVideoSurface(surfaceWidth, surfaceHeight, surfaceFormat);
    RenderDiagnostic("[2]", static_cast<unsigned>(second));
    if (second < 0) {
      SetRenderer(renderer);
      EngineShutdown();
      return 0;
    }
  }
  renderer->SetStretch(1);
  SetRenderer(renderer);
  drawSkipped = 1;
  return 1;
}

// The event thread is joined first, since it draws with the renderer and waits in SDL's queue,
// both taken away afterwards. An open recording is not closed here, so EngineClose has to come
// earlier.
void EngineShutdown() {
  if (!engineStarted) return;
  StopEventThread();
  if (auto renderer = PrimaryRenderer()) renderer->RemoveAllOverlays();
  SetRenderer(nullptr);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(kSdlParts);
  engineStarted = false;
  videoWindow = nullptr;
  notifyWindow = 0;
}

void EngineResetSlots() {
  if (auto renderer = PrimaryRenderer()) renderer->ResetSlots();
}

VideoState* EngineOpen(const QString& folder, const QByteArray& fileName) {
  VideoState* vs = OpenVideoState(folder, fileName.toStdString());
  if (!vs) {
    std::fprintf(stderr, "Failed to initialize VideoState!\n");
    return nullptr;
  }
  finished = 0;
  endReached = 0;
  openState = vs;
  return vs;
}

void EngineClose(VideoState* vs) {
  vs = EngineAdvance(vs);
  if (!vs) return;
  EngineCloseFollower(vs);
  openState = nullptr;
  if (RendererFree()) {
    if (auto renderer = PrimaryRenderer()) {
      renderer->RemoveOverlayById(kShadowCaptionId);
      renderer->RemoveOverlayById(kLightCaptionId);
      renderer->RemoveOverlay(kFullScreenOverlayId);
    }
    EngineRepaint(vs);
  }
  drawSkipped = 1;
  endReached = 1;
  ReleaseState(vs);
}

void EnginePlay(VideoState* vs) {
  if (!vs) return;
  {
    std::unique_lock<std::mutex> guard;
    vs = LockPauseState(vs, guard);
    SetSpeed(vs, 1.0);
    vs->step = 0;
    vs->resumePending = true;
  }
  vs->noWait = 0;
  drawSkipped = 0;
  PushEngineEvent(EventResume, vs);
  NoteIfRendererBusy();
}

void EnginePause(VideoState* vs) {
  if (!vs) return;
  {
    std::unique_lock<std::mutex> guard;
    vs = LockPauseState(vs, guard);
    vs->resumePending = false;  // a play just before still pending stays undone
    vs->paused = 1;
  }
  vs->noWait = 0;
  NoteIfRendererBusy();
}

void EngineStep(VideoState* vs) {
  if (!vs) return;
  {
    std::unique_lock<std::mutex> guard;
    vs = LockPauseState(vs, guard);
    SetSpeed(vs, 1.0);
    vs->noWait = 1;
    // The request goes up before the decoder is let go: set after it, the
    // decoder could queue a picture or two first and the step would
    // overshoot.
    vs->resumePending = false;  // the step pauses again, whatever play came before
    // A picture already with the display (one a seek just found, say) is
    // not the step's.
    vs->stepAfter = vs->picturesQueued.load();
    vs->step = 1;
    if (vs->paused.load()) TogglePause(vs);
  }
  NoteIfRendererBusy();
}

void EngineSetSpeed(VideoState* vs, int n, bool faster) {
  if (!vs || n <= 0) return;
  SetSpeed(vs, faster ? static_cast<double>(n) : 1.0 / n);
  vs->noWait = 0;
  if (!NoteIfRendererBusy()) EngineRepaint(vs);
}

void EngineSeekFraction(VideoState* vs, double fraction) {
  if (!vs || !vs->containerOpen.load() || vs->ended.load()) return;
  auto target = static_cast<std::int64_t>(static_cast<double>(vs->durationUs.load()) * fraction);
  if (target < 1) target = 0;
  if (vs->seekRequest.load()) return;  // one pending seek at a time
  vs->seekFlags = vs->seekFlags.load() & ~kSeekByteFlag;
  vs->seekTarget = target;
  vs->seekRelative = 0;
  vs->seekRequest = 1;
  WakeEngine();
}

void EngineStepBack(VideoState* vs) {
  if (!vs || !vs->containerOpen.load() || vs->ended.load() || !vs->HasVideo()) return;
  // frameTick is written before the decoders are marked open.
  if (vs->seekRequest.load() || !vs->decodersOpen.load()) return;
  EnginePause(vs);
  vs->step = 0;
  const double tick = vs->frameTick;
  const double picture = tick > 0 ? tick : kDefaultPictureSeconds;
  const double previous = std::max(vs->videoCurrentPts.load() - picture, 0.0);
  // After a seek the first picture shown is the first at or after the target
  // less the settle distance: aim half a picture after the previous one.
  const double target = previous + SeekSettleDistance(vs) - picture / 2;
  vs->seekFlags = vs->seekFlags.load() & ~kSeekByteFlag;
  vs->seekTarget = static_cast<std::int64_t>(std::max(target, 0.0) * 1000000.0);
  vs->seekRelative = 0;
  vs->seekRequest = 1;
  WakeEngine();
}

bool EngineSeekPending(VideoState* vs) { return vs && vs->seekRequest.load() != 0; }

std::int64_t EngineDurationUs(VideoState* vs) { return vs ? vs->durationUs.load() : 0; }

std::int64_t EnginePositionUs(VideoState* vs) {
  if (!vs || !vs->containerOpen.load() || finished.load() || vs->ended.load() || vs->handedOver.load()) return -1;
  const double clock = vs->videoClock.load();
  if (clock < 0) return 0;
  return static_cast<std::int64_t>(clock * 1000000.0);
}

double EnginePositionFraction(VideoState* vs) {
  if (!vs || !vs->containerOpen.load() || finished.load() || vs->ended.load() || vs->handedOver.load())
    return -1.0;
  const double clock = vs->videoClock.load();
  if (clock < 0) return 0;
  const std::int64_t duration = vs->durationUs.load();
  return duration > 0 ? clock * 1000000.0 / static_cast<double>(duration) : 0;
}

void EngineRepaint(VideoState* vs) {
  if (!vs) return;
  const std::int64_t sinceDraw = TickCount() - lastDrawTick.load();
  // Playing, with a picture drawn 150 ms ago: at speed 1.0 nothing is done, at 0.25 redrawPending
  // is left for later. Paused, ended or 300 ms after the last drawing, a free renderer repaints
  // now.
  if (!vs->paused.load() && std::llabs(sinceDraw) <= 200 && !endReached.load()) {
    if (vs->speed.load() >= 0.5) return;  // the next picture comes soon
    vs->redrawPending = 1;
    return;
  }
  if (!RendererFree()) return;
  if (auto renderer = PrimaryRenderer()) renderer->Repaint();
}

void EngineShowCaptions(VideoState* vs, const std::u16string& text1, const std::u16string& text2) {
  if (!vs) return;
  vs->noWait = 0;
  drawSkipped = 0;
  vs->caption1 = text1.substr(0, kCaptionMaxChars);
  vs->caption2 = text2.substr(0, kCaptionMaxChars);
  if (auto renderer = PrimaryRenderer()) {
    for (const CaptionPlacement& p : kCaptionPlacements)
      renderer->AddCaptionText(p.id, vs->caption1.c_str(), vs->caption2.c_str(), p.colour, p.left1, p.top1,
                               kCaptionRight1, kCaptionBottom, p.left2, p.top2, kCaptionRight2, kCaptionBottom);
  }
  EngineRepaint(vs);
}

void EngineFullScreenChanged(VideoState* vs, bool) {
  if (!vs) return;
  if (NoteIfRendererBusy()) return;
  if (auto renderer = PrimaryRenderer()) {
    renderer->RemoveOverlay(kFullScreenOverlayId);
    renderer->Repaint();
  }
}

int EngineCapturePicture(VideoState* vs, std::uint8_t** buffer, int* width, int* height, int* pitch) {
  if (!vs || !buffer) return E_POINTER;
  if (NoteIfRendererBusy()) return E_FAIL;
  auto renderer = PrimaryRenderer();
  if (!renderer) return E_FAIL;
  return renderer->CapturePicture(buffer, width, height, pitch);
}

void EngineResetDevice() {
  rendererBusy = 1;
  for (int i = 0; i < 200; ++i) EngineSleepMs(10);
  for (int i = 0; i < 400 && !drawSkipped.load(); ++i) EngineSleepMs(20);
  if (auto old = PrimaryRenderer()) old->RemoveAllOverlays();
  SetRenderer(nullptr);
  bool ok = false;
  auto renderer = MakeRenderer(nullptr, nullptr, &ok);
  if (ok) {
    RenderDiagnostic("[*1]", 0u);
    RenderDiagnostic("[*2]", 0u);
    renderer->SetStretch(1);
    SetRenderer(renderer);
    rendererBusy = 0;
    resetCountdown = 0;
  } else {
    renderer->RemoveAllOverlays();
    resetCountdown = kResetRetryEvents;
    WakeEngine();  // a paused refresh thread counts the events
  }
}

void EngineSetShowOnPrimary(VideoState* vs, int on) {
  if (vs) vs->showOnPrimary = on;
}

bool EngineIsPaused(VideoState* vs) { return vs && vs->paused.load(); }

void EngineSetVolume(int value) { volume = std::clamp(value, 0, 128); }

// Can give 0 without EngineSetVolume: at the end of a recording with sound the read thread mutes
// it and keeps the old value in savedVolume.
int EngineVolume() { return volume.load(); }

void EngineSetShowObserver(std::function<void(const ShownPictureInfo&)> observer) {
  std::lock_guard guard(observerLock);
  showObserver = std::move(observer);
}

// The bare pointer holds no reference: it is valid only until the renderer is replaced or shut
// down.
IRenderable* EnginePrimaryRenderer() { return PrimaryRenderer().get(); }
