#include "app/playback/engine_player.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/engine.h"

EnginePlayer::~EnginePlayer() { Close(); }

void EnginePlayer::ResetSlots() { EngineResetSlots(); }

bool EnginePlayer::Open(const QString& folder, const QByteArray& fileName) {
  // The old recording goes first, because state can hold only one handle. If EngineOpen then
  // fails, nothing is open.
  Close();
  state = EngineOpen(folder, fileName);
  showOnPrimary = false;
  return state != nullptr;
}

void EnginePlayer::Close() {
  if (!state) return;
  EngineClose(state);
  state = nullptr;
  next = nullptr;
  tookOver = false;
  showOnPrimary = false;
}

bool EnginePlayer::OpenNext(const QString& folder, const QByteArray& fileName) {
  if (!Live() || next) return false;
  next = EngineOpenNext(state, folder, fileName);
  return next != nullptr;
}

VideoState* EnginePlayer::Live() const {
  VideoState* now = EngineAdvance(state);
  if (now != state) {
    state = now;
    next = nullptr;
    tookOver = true;
  }
  return state;
}

bool EnginePlayer::Advance() {
  Live();
  return std::exchange(tookOver, false);
}

void EnginePlayer::Play() { EnginePlay(Live()); }
void EnginePlayer::Pause() { EnginePause(Live()); }
bool EnginePlayer::IsPaused() const { return EngineIsPaused(Live()); }
void EnginePlayer::Step() { EngineStep(Live()); }
void EnginePlayer::SetSpeed(int n, bool faster) { EngineSetSpeed(Live(), n, faster); }
void EnginePlayer::SeekFraction(double fraction) { EngineSeekFraction(Live(), fraction); }
bool EnginePlayer::SeekPending() const { return EngineSeekPending(Live()); }
void EnginePlayer::StepBack() { EngineStepBack(Live()); }
std::int64_t EnginePlayer::DurationUs() const { return EngineDurationUs(Live()); }
std::int64_t EnginePlayer::PositionUs() const { return EnginePositionUs(Live()); }
double EnginePlayer::PositionFraction() const { return EnginePositionFraction(Live()); }
void EnginePlayer::SetVolume(int volume) { EngineSetVolume(volume); }
int EnginePlayer::Volume() const { return EngineVolume(); }

void EnginePlayer::ShowCaptions(const std::u16string& text1, const std::u16string& text2) {
  EngineShowCaptions(Live(), text1, text2);
}

void EnginePlayer::SetShowOnPrimary(bool on) {
  if (!Live()) return;
  EngineSetShowOnPrimary(state, on ? 1 : 0);
  showOnPrimary = on;
}

void EnginePlayer::FullScreenChanged(bool fullScreen) { EngineFullScreenChanged(Live(), fullScreen); }
void EnginePlayer::Repaint() { EngineRepaint(Live()); }

int EnginePlayer::CapturePicture(QImage* picture) {
  if (picture) *picture = QImage();
  if (!Live() || !picture) return 1;
  std::uint8_t* buffer = nullptr;
  int width = 0, height = 0, pitch = 0;
  const int result = EngineCapturePicture(state, &buffer, &width, &height, &pitch);
  if (result != 0 || !buffer || width <= 0 || height <= 0) {
    std::free(buffer);
    return result != 0 ? result : 1;
  }
  QImage image(width, height, QImage::Format_RGB32);
  for (int row = 0; row < height; ++row)
    std::memcpy(image.scanLine(row), buffer + std::size_t(row) * pitch, std::size_t(width) * 4);
  std::free(buffer);
  *picture = std::move(image);
  return 0;
}
