#pragma once
// The playback engine: one per program, one open recording at a time. Every
// operation runs on the main (window) thread; those taking a state do nothing
// when it is none. The engine answers through results, through the posted
// messages WM_RENDER_RESET and WM_PLAYBACK_ERROR to the window given to
// EngineInit, and through its position queries, which give -1 once a
// recording has ended.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/window_message.h"

class IVideoTarget;
class IRenderable;
struct VideoState;

// 1 ready, 0 not (SDL could not start, or no video surface could be made).
// notifyTarget receives WM_RENDER_RESET and WM_PLAYBACK_ERROR (0: nobody).
int EngineInit(IVideoTarget* videoWindow, WindowHandle notifyTarget = 0);
void EngineShutdown();
// Forgets which surfaces the renderer showed (before opening a recording).
void EngineResetSlots();

// folder with its trailing separator; fileName in the local 8-bit encoding.
// The state, or nullptr when the input cannot be opened.
VideoState* EngineOpen(const QString& folder, const QByteArray& fileName);
// Closes vs with the recording opened to follow it, or, when that one took
// over already, both.
void EngineClose(VideoState* vs);

// Playing on without a gap. Opens the recording to follow vs, the open one:
// it is read and decoded ahead, shows nothing and plays no sound until vs
// has shown its last picture; then it takes over at once (its first picture
// one picture time after that one, at the same speed) and vs stops. One
// follower at a time; nullptr when vs has ended or has one already, or the
// input cannot be opened. The position queries of vs give -1 once the
// follower took over.
VideoState* EngineOpenNext(VideoState* vs, const QString& folder, const QByteArray& fileName);
// The state that plays now: vs, or once its follower took over, that one
// (vs is then released).
VideoState* EngineAdvance(VideoState* vs);
// Closes the recording opened to follow vs, if it has not taken over.
void EngineCloseFollower(VideoState* vs);
void EnginePlay(VideoState* vs);
// Pauses playing (the engine has no pause of its own beyond these fields).
void EnginePause(VideoState* vs);
void EngineStep(VideoState* vs);
// Speed n when faster, else 1/n.
void EngineSetSpeed(VideoState* vs, int n, bool faster);
void EngineSeekFraction(VideoState* vs, double fraction);
// Pauses and shows the picture before the one on screen (the first picture
// stays where it is). Nothing while a seek is pending.
void EngineStepBack(VideoState* vs);
// A seek has been asked for and the read thread has not carried it out yet;
// another seek asked for now would be dropped.
bool EngineSeekPending(VideoState* vs);
// The recording's length in microseconds (0 when unknown or nothing open).
std::int64_t EngineDurationUs(VideoState* vs);
std::int64_t EnginePositionUs(VideoState* vs);
double EnginePositionFraction(VideoState* vs);
void EngineRepaint(VideoState* vs);
void EngineShowCaptions(VideoState* vs, const std::u16string& text1, const std::u16string& text2);
void EngineFullScreenChanged(VideoState* vs, bool fullScreen);
// 0 on success: *buffer holds height rows of width 32-bit pixels, pitch
// bytes apart, allocated with std::malloc (the caller frees it).
int EngineCapturePicture(VideoState* vs, std::uint8_t** buffer, int* width, int* height, int* pitch);
// On WM_RENDER_RESET: rebuilds the primary renderer.
void EngineResetDevice();

// Pictures of this state are drawn only while this is 1 (the main view sets
// it after EngineOpen).
void EngineSetShowOnPrimary(VideoState* vs, int on);
bool EngineIsPaused(VideoState* vs);
// Mixing volume 0..128 (128 plays the samples unchanged).
void EngineSetVolume(int volume);
int EngineVolume();

// For measurements: called on the engine's event thread for each picture
// shown, with times in seconds on the engine's clock.
struct ShownPictureInfo {
  double pts;          // the picture's timestamp
  double dueTime;      // when it was due
  double shownTime;    // when it was shown
  bool hasAudio;       // audioClock is meaningful
  double audioClock;   // the audio clock at that moment
  double speed;
  std::uint64_t seeks;  // seeks carried out before the picture was decoded
};
void EngineSetShowObserver(std::function<void(const ShownPictureInfo&)> observer);

// The primary renderer, for tests and tools (nullptr when none).
IRenderable* EnginePrimaryRenderer();
