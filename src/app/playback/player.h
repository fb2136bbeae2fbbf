#pragma once
// The player: what the main view and roavix-tool ask of the playback engine
// for the one open recording. EnginePlayer is the engine itself (channel 0);
// ScriptedPlayer stands in for it in tests. UI thread only; no call waits on
// the engine's threads.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

class IPlayer {
 public:
  virtual ~IPlayer() = default;

  // Forgets which surfaces the renderer showed (before every open).
  virtual void ResetSlots() = 0;
  // Opens a recording and starts playing it. folder ends in '/'; fileName is
  // the name's own bytes (QFile::encodeName). False when it cannot be opened.
  virtual bool Open(const QString& folder, const QByteArray& fileName) = 0;
  virtual bool IsOpen() const = 0;
  // Stops playing and releases the recording, and the one opened to follow
  // it; nothing when none is open.
  virtual void Close() = 0;

  // Playing on without a gap: opens the recording that follows the open one
  // ahead; it takes over by itself once the open one has shown its last
  // picture. One at a time; false when it cannot be opened or the open one
  // has ended.
  virtual bool OpenNext(const QString& folder, const QByteArray& fileName) = 0;
  virtual bool HasNext() const = 0;
  // True once when the recording opened ahead took over: it is the open
  // recording from then on (the one before it is released).
  virtual bool Advance() = 0;

  // Resume normal playing / pause / show the next picture and hold.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual bool IsPaused() const = 0;
  virtual void Step() = 0;
  // Speed n when faster, else 1/n (n from 1 to 4).
  virtual void SetSpeed(int n, bool faster) = 0;
  // fraction 0..1 of the recording's duration. Dropped while another seek
  // is pending.
  virtual void SeekFraction(double fraction) = 0;
  virtual bool SeekPending() const = 0;
  // Pauses and shows the picture before the one on screen.
  virtual void StepBack() = 0;
  // The open recording's length; 0 when unknown or nothing is open.
  virtual std::int64_t DurationUs() const = 0;

  // Microseconds played / fraction played; -1 when nothing is open or once
  // the end of the recording has been reached.
  virtual std::int64_t PositionUs() const = 0;
  virtual double PositionFraction() const = 0;

  // Mixing volume 0..128, for whatever plays now and later.
  virtual void SetVolume(int volume) = 0;
  virtual int Volume() const = 0;

  // The two caption texts over the picture (at most 100 units each are kept).
  virtual void ShowCaptions(const std::u16string& text1, const std::u16string& text2) = 0;
  // Pictures are drawn only while this is on (set after every open).
  virtual void SetShowOnPrimary(bool on) = 0;
  virtual bool ShowsOnPrimary() const = 0;
  // After the video window changed between normal and full screen.
  virtual void FullScreenChanged(bool fullScreen) = 0;
  virtual void Repaint() = 0;

  // 0 and the picture on screen (32-bit RGB, the video surface's size) on
  // success; non-zero and a null picture when there is none to take (nothing
  // open, nothing shown yet, or the renderer is being rebuilt).
  virtual int CapturePicture(QImage* picture) = 0;
};
