#include "app/playback/scripted_player.h"

#include <cmath>

bool ScriptedPlayer::Open(const QString& folder, const QByteArray& fileName) {
  calls << "Open " + QString::fromUtf8(fileName);
  // A refused open is logged too, yet leaves the earlier recording's state as it was.
  if (refuse.contains(fileName)) return false;
  open = true;
  paused = false;
  ended = false;
  showOnPrimary = false;
  positionUs = 0;
  fraction = 0;
  speed = 1.0;
  openFolder = folder;
  openFileName = fileName;
  ++opens;
  return true;
}

void ScriptedPlayer::Close() {
  if (!open) return;
  calls << "Close";
  open = false;
  showOnPrimary = false;
  nextFileName.clear();
  tookOver = false;
}

bool ScriptedPlayer::OpenNext(const QString&, const QByteArray& fileName) {
  calls << "OpenNext " + QString::fromUtf8(fileName);
  if (!open || ended || !nextFileName.isEmpty() || refuse.contains(fileName)) return false;
  nextFileName = fileName;
  return true;
}

void ScriptedPlayer::TakeOver() {
  if (!open || nextFileName.isEmpty()) return;
  openFileName = nextFileName;
  nextFileName.clear();
  ended = false;
  positionUs = 0;
  fraction = 0;
  tookOver = true;
  ++opens;
}

bool ScriptedPlayer::Advance() {
  if (!tookOver) return false;
  tookOver = false;
  calls << "Advance " + QString::fromUtf8(openFileName);
  return true;
}

void ScriptedPlayer::Play() {
  if (!open) return;
  calls << "Play";
  paused = false;
  speed = 1.0;
}

void ScriptedPlayer::Pause() {
  if (!open) return;
  calls << "Pause";
  paused = true;
}

void ScriptedPlayer::Step() {
  if (!open) return;
  calls << "Step";
  paused = true;
  speed = 1.0;
}

void ScriptedPlayer::SetSpeed(int n, bool faster) {
  if (!open) return;
  calls << QString(faster ? "Speed %1" : "Speed 1/%1").arg(n);
  // With n = 4 this gives 4.0 when faster and 0.25 when slower.
  speed = faster ? n : 1.0 / n;
}

void ScriptedPlayer::SeekFraction(double f) {
  if (!open) return;
  calls << QString(seekPending ? "Seek %1 dropped" : "Seek %1").arg(f);
}

void ScriptedPlayer::StepBack() {
  if (!open) return;
  calls << "StepBack";
  paused = true;
}

void ScriptedPlayer::SetVolume(int v) {
  // Works with nothing open as well; 200 becomes 128 and -5 becomes 0.
  volume = v < 0 ? 0 : v > 128 ? 128 : v;
}

void ScriptedPlayer::ShowCaptions(const std::u16string& text1, const std::u16string& text2) {
  if (!open) return;
  caption1 = text1.substr(0, 100);
  caption2 = text2.substr(0, 100);
  ++captionCalls;
}

void ScriptedPlayer::SetShowOnPrimary(bool on) {
  if (open) showOnPrimary = on;
}

void ScriptedPlayer::FullScreenChanged(bool fullScreen) {
  if (open) calls << QString("FullScreen %1").arg(fullScreen ? 1 : 0);
}

int ScriptedPlayer::CapturePicture(QImage* out) {
  // Emptied first, so a failed capture cannot leave an old picture with the caller.
  if (out) *out = QImage();
  if (!open || !out) return 1;
  *out = picture;
  return 0;
}

void ScriptedPlayer::SetPosition(double seconds, double fractionPlayed) {
  // Rounded to whole microseconds: 2.5 seconds becomes 2500000.
  positionUs = static_cast<std::int64_t>(std::llround(seconds * 1e6));
  fraction = fractionPlayed;
  ended = false;
}
