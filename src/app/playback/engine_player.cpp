#include "app/playback/engine_player.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

EnginePlayer::~EnginePlayer() { Close(); }

void EnginePlayer::ResetSlots() { EngineResetSlots(); }

bool EnginePlayer::Open(const QString& folder, const QByteArray& fileName) {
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
  showOnPrimary = false;
}

bool EnginePlayer::OpenNext(const QString& folder, const QByteArray& fileName) {
  if (!state || next) return false;
  next = EngineOpenNext(state, folder, fileName);
  return next != nullptr;
}

bool EnginePlayer::Advance() {
  VideoState* now = EngineAdvance(state);
  if (now == state) return false;
  state = now;
  next = nullptr;
  return true;
}

void EnginePlayer::Play() { EnginePlay(state); }
void EnginePlayer::Pause() { EnginePause(state); }
bool EnginePlayer::IsPaused() const { return EngineIsPaused(state); }
void EnginePlayer::Step() { EngineStep(state); }
void EnginePlayer::SetSpeed(int n, bool faster) { EngineSetSpeed(state, n, faster); }
void EnginePlayer::SeekFraction(double fraction) { EngineSeekFraction(state, fraction); }
bool EnginePlayer::SeekPending() const { return EngineSeekPending(state); }
void EnginePlayer::StepBack() { EngineStepBack(state); }
std::int64_t EnginePlayer::DurationUs() const { return EngineDurationUs(state); }
std::int64_t EnginePlayer::PositionUs() const { return EnginePositionUs(state); }
double EnginePlayer::PositionFraction() const { return EnginePositionFraction(state); }
void EnginePlayer::SetVolume(int volume) { EngineSetVolume(volume); }
int EnginePlayer::Volume() const { return EngineVolume(); }

void EnginePlayer::ShowCaptions(const std::u16string& text1, const std::u16string& text2) {
  EngineShowCaptions(state, text1, text2);
}

void EnginePlayer::SetShowOnPrimary(bool on) {
  if (!state) return;
  EngineSetShowOnPrimary(state, on ? 1 : 0);
  showOnPrimary = on;
}

void EnginePlayer::FullScreenChanged(bool fullScreen) { EngineFullScreenChanged(state, fullScreen); }
void EnginePlayer::Repaint() { EngineRepaint(state); }

int EnginePlayer::CapturePicture(QImage* picture) {
  if (picture) *picture = QImage();
  if (!state || !picture) return 1;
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
