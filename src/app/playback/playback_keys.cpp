// The playback controller's keyboard transport: seeks by seconds, the
// picture back, speed and volume steps, mute.
#include <algorithm>

#include "app/playback/player.h"
#include "app/playback/playback_controller.h"
#include "app/playback/playback_host.h"
#include "app/playback/transport_view.h"
#include "recordings/recording_list.h"

namespace {
constexpr std::int64_t kUsPerSecond = 1000000;
}

void PlaybackController::SeekBySeconds(int seconds) {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  // Presses while a seek is under way go on from its target, not from the
  // picture still on screen.
  const std::int64_t from = keySeekUs >= 0 ? keySeekUs : player.PositionUs();
  if (from < 0) return;  // the end was reached
  const std::int64_t target = from + seconds * kUsPerSecond;
  // On a trip a seek out of the recording goes on into the one before or
  // after it.
  if (tripIndex >= 0 && (target < 0 || target >= trip.durationUs[tripIndex])) {
    SeekOnTrip(std::clamp<std::int64_t>(trip.startUs[tripIndex] + target, 0,
                                        std::max<std::int64_t>(trip.totalUs - kUsPerSecond, 0)));
    return;
  }
  SeekToUs(target);
}

void PlaybackController::SeekToStart() { SeekToUs(0); }

void PlaybackController::SeekToLastSecond() { SeekToUs(player.DurationUs() - kUsPerSecond); }

void PlaybackController::SeekToSecond(int second) {
  // On a trip the route and its seconds are the whole trip's.
  if (tripIndex >= 0) SeekToTripSample(second);
  else SeekToUs(std::int64_t(second) * kUsPerSecond);
}

void PlaybackController::SeekToUs(std::int64_t targetUs) {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  const std::int64_t duration = player.DurationUs();
  if (duration <= 0) return;
  keySeekUs = std::clamp<std::int64_t>(targetUs, 0, std::max<std::int64_t>(duration - kUsPerSecond, 0));
  IssueKeySeek();
}

void PlaybackController::IssueKeySeek() {
  const std::int64_t duration = player.DurationUs();
  if (keySeekUs < 0 || duration <= 0 || !player.IsOpen()) {
    keySeekWaiting = false;
    return;
  }
  const double fraction = double(keySeekUs) / double(duration);
  SetProgress(ProgressAt(keySeekUs));
  ShowPlayTime(keySeekUs);
  tickHold = kTickHoldAfterSeek;
  if (player.SeekPending()) {
    // The engine keeps one seek at a time: this target goes when it is done.
    keySeekWaiting = true;
    host.StartSeekRetry(kSeekRetryMs);
    return;
  }
  keySeekWaiting = false;
  player.SeekFraction(fraction);
}

void PlaybackController::RetryKeySeek() {
  if (keySeekWaiting) IssueKeySeek();
}

void PlaybackController::StepBack() {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  view.ShowPlay(true);
  pausedFlag = 1;
  keySeekUs = -1;
  keySeekWaiting = false;
  player.StepBack();
  SetSpeedStep(kNormalRateStep, false);
  tickHold = kTickHoldAfterSeek;
}

void PlaybackController::StepSpeed(int delta) {
  const int step = std::clamp(rateStep + delta, 0, kMaxRateStep);
  if (step != rateStep) SetSpeedStep(step, true);
}

void PlaybackController::StepVolume(int delta) {
  const int from = muted ? volumeBeforeMute : volume;
  SetVolume(from + delta);
}

void PlaybackController::ToggleMute() {
  if (muted) {
    SetVolume(volumeBeforeMute);
    return;
  }
  volumeBeforeMute = volume;
  volume = 0;
  muted = true;
  view.SetVolumePosition(0);
  player.SetVolume(0);
  if (onRememberedChange) onRememberedChange();
}
