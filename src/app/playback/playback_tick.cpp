// The playback tick: every 500 ms the play position moves the progress
// sliders and, once per whole second, the GPS work: captions, map, speed.
#include "app/playback/player.h"
#include "app/playback/playback_controller.h"
#include "recordings/map/map_page.h"
#include "recordings/map/map_texts.h"
#include "recordings/recording_list.h"
#include "recordings/recording_types.h"

void PlaybackController::Tick() {
  FollowTakeOver();
  if (tickHold > kTickHoldAfterStep) {
    --tickHold;
    return;
  }
  // The seeks by key are over: the next one starts from the picture shown.
  if (!keySeekWaiting && !player.SeekPending()) keySeekUs = -1;
  if (pausedFlag != 0 && tickHold <= 0) return;
  if (!player.IsOpen()) return;

  const double fraction = player.PositionFraction();
  if (fraction < 0) {
    TickEnd();
    return;
  }
  const std::int64_t positionUs = player.PositionUs();
  if (tripIndex < 0) SetProgress(static_cast<int>(fraction * progressMax));
  // The end was reached between the two questions: the next tick sees it.
  if (positionUs < 0) return;
  if (tripIndex >= 0) SetProgress(ProgressAt(positionUs));
  OpenAhead(positionUs);
  ShowPlayTime(positionUs);

  if (samples && sampleCount > 0) {
    TickSamples(positionUs);
    return;
  }
  if (currentEntry && currentEntry->kind == KindAvi) {
    const int second = static_cast<int>(positionUs / 1000000);
    if (second != lastSecond) {
      lastSecond = second;
      DrawInfoText(second);
    }
  }
  map.RunScript(kShowNoticeScript);
  ShowSpeed(-1);
}

void PlaybackController::TickSamples(std::int64_t positionUs) {
  const int second = static_cast<int>(positionUs / 1000000);
  if (second == lastSecond) return;
  lastSecond = second;
  if (currentEntry && currentEntry->kind == KindAvi) DrawInfoText(second);
  if (second >= sampleCount) return;

  const GpsSample& sample = samples[second];
  if (mapState == -1) {
    // Asked again once per second; the marker waits for the next one.
    mapState = map.CheckPageReady() == 1 ? 1 : -1;
  } else {
    if (mapState == 1 && map.SendDrivePath(routeText, markerText) == 1) {
      mapState = 0;
      // The route's colours, its hover tip and the legend's unit.
      map.RunScript(routeSpeedsScript);
      map.RunScript(SpeedUnitScript(speedUnit == SpeedUnit::Mph));
    }
    if (sample.ValidPosition()) {
      if (map.SendMoveTo(sample) == 1) map.RunScript(kHideNoticeScript);
    } else {
      map.RunScript(kShowNoticeScript);
    }
  }
  ShowSpeed(sample.speedKnots);
}

void PlaybackController::TickEnd() {
  if (!endSeen) {
    SetProgress(tripIndex >= 0 ? ProgressAt(trip.durationUs[tripIndex]) : progressMax);
    ShowPlayTime(player.DurationUs());
    endSeen = 1;
    return;
  }
  if (currentIndex >= list.RowCount() - 1) StopPlayback();
  else PlayNext();
}
