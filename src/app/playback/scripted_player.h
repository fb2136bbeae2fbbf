#pragma once
// A player for tests: it opens whatever it is told to, keeps the position the
// test sets, and records every call in order ("Open 0101123000012.mp4",
// "Speed 1/4", "Seek 0.5", "Captions ...").
#include <QSet>
#include <QStringList>

#include "app/playback/player.h"

class ScriptedPlayer final : public IPlayer {
 public:
  void ResetSlots() override { calls << "ResetSlots"; }
  bool Open(const QString& folder, const QByteArray& fileName) override;
  bool IsOpen() const override { return open; }
  void Close() override;
  bool OpenNext(const QString& folder, const QByteArray& fileName) override;
  bool HasNext() const override { return open && !nextFileName.isEmpty(); }
  bool Advance() override;
  void Play() override;
  void Pause() override;
  bool IsPaused() const override { return open && paused; }
  void Step() override;
  void SetSpeed(int n, bool faster) override;
  void SeekFraction(double fraction) override;
  bool SeekPending() const override { return open && seekPending; }
  void StepBack() override;
  std::int64_t DurationUs() const override { return open ? durationUs : 0; }
  std::int64_t PositionUs() const override { return open && !ended ? positionUs : -1; }
  double PositionFraction() const override { return open && !ended ? fraction : -1.0; }
  void SetVolume(int volume) override;
  int Volume() const override { return volume; }
  void ShowCaptions(const std::u16string& text1, const std::u16string& text2) override;
  void SetShowOnPrimary(bool on) override;
  bool ShowsOnPrimary() const override { return open && showOnPrimary; }
  void FullScreenChanged(bool fullScreen) override;
  void Repaint() override { calls << "Repaint"; }
  int CapturePicture(QImage* picture) override;

  // The test's side.
  // Where the open recording has got to; also clears the end.
  void SetPosition(double seconds, double fractionPlayed);
  // The engine reports the end (-1) from now on.
  void SetEnded() { ended = true; }
  // The recording opened ahead took over (nothing without one).
  void TakeOver();
  // File names (the bytes given to Open) that fail to open.
  QSet<QByteArray> refuse;

  // While set, seeks are dropped as the engine drops them.
  bool seekPending = false;
  std::int64_t durationUs = 60000000;

  QStringList calls;
  QString openFolder;
  QByteArray openFileName;
  QByteArray nextFileName;  // opened ahead, "" when none
  int opens = 0;
  double speed = 1.0;
  std::u16string caption1, caption2;
  int captionCalls = 0;
  QImage picture{1280, 720, QImage::Format_RGB32};

 private:
  bool open = false;
  bool paused = false;
  bool ended = false;
  bool tookOver = false;  // since the last Advance
  bool showOnPrimary = false;
  std::int64_t positionUs = 0;
  double fraction = 0;
  int volume = 50;
};
