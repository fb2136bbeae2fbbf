#pragma once
// The player on the playback engine's façade: the engine's one open
// recording. The engine must have been started (EngineInit) by the owner.
#include "app/playback/player.h"

struct VideoState;

class EnginePlayer final : public IPlayer {
 public:
  EnginePlayer() = default;
  EnginePlayer(const EnginePlayer&) = delete;
  EnginePlayer& operator=(const EnginePlayer&) = delete;
  ~EnginePlayer() override;  // closes what is open

  void ResetSlots() override;
  bool Open(const QString& folder, const QByteArray& fileName) override;
  bool IsOpen() const override { return state != nullptr; }
  void Close() override;
  bool OpenNext(const QString& folder, const QByteArray& fileName) override;
  bool HasNext() const override { return next != nullptr; }
  bool Advance() override;
  void Play() override;
  void Pause() override;
  bool IsPaused() const override;
  void Step() override;
  void SetSpeed(int n, bool faster) override;
  void SeekFraction(double fraction) override;
  bool SeekPending() const override;
  void StepBack() override;
  std::int64_t DurationUs() const override;
  std::int64_t PositionUs() const override;
  double PositionFraction() const override;
  void SetVolume(int volume) override;
  int Volume() const override;
  void ShowCaptions(const std::u16string& text1, const std::u16string& text2) override;
  void SetShowOnPrimary(bool on) override;
  bool ShowsOnPrimary() const override { return state && showOnPrimary; }
  void FullScreenChanged(bool fullScreen) override;
  void Repaint() override;
  int CapturePicture(QImage* picture) override;

  // The engine's handle of the open recording (none when nothing is open).
  VideoState* State() const { return Live(); }

 private:
  // The state that plays: once the one opened ahead took over, that one
  // (every call goes to it from then on; Advance tells it once).
  VideoState* Live() const;

  mutable VideoState* state = nullptr;
  mutable VideoState* next = nullptr;  // opened ahead to follow state (the engine owns it)
  mutable bool tookOver = false;
  bool showOnPrimary = false;
};
