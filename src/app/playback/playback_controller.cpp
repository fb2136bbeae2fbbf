// The transport operations of the playback controller.
#include "app/playback/playback_controller.h"

#include <algorithm>

#include "app/playback/info_text.h"
#include "app/playback/player.h"
#include "app/playback/playback_host.h"
#include "app/playback/transport_view.h"
#include "platform/dialogs.h"
#include "recordings/data_dir.h"
#include "recordings/map/map_page.h"
#include "recordings/map/map_texts.h"
#include "recordings/recording_list.h"
#include "skin/local_strings.h"

PlaybackController::PlaybackController(IPlayer& player, ITransportView& view, IPlaybackHost& host, IMapPage& map,
                                       DataDirStruct& catalogue, RecordingList& list, std::uint16_t language)
    : player(player), view(view), host(host), map(map), catalogue(catalogue), list(list), language(language) {
  map.SetRouteSeekHandler([this](int second) { SeekToSecond(second); });
}

PlaybackController::~PlaybackController() { map.SetRouteSeekHandler({}); }

bool PlaybackController::IsOpen() const { return player.IsOpen(); }

const QString& PlaybackController::RememberedKey() const { return catalogue.RememberedKey(); }

int PlaybackController::RememberedRow() const {
  return RememberedKey().isEmpty() ? -1 : list.FindRow(RememberedKey());
}

int PlaybackController::Tell(int stringNumber, bool yesNo) {
  return AppDialogs().MessageBox(LoadLocalString(stringNumber, language),
                                 yesNo ? MessageButtons::YesNo : MessageButtons::Ok);
}

void PlaybackController::SetProgress(int position) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // negative range therefore gives position 0.
  progressPosition = std::clamp(position, 0, std::max(progressMax, 0));
  view.SetProgressPosition(progressPosition);
}

void PlaybackController::SetProgressRange(int frames) {
  // The new range must be stored before SetProgress, which clamps against it.
  progressMax = frames;
  view.SetProgressRange(frames);
  SetProgress(0);
}

void PlaybackController::CloseRecording(bool showPlay) {
  host.KeepAwake(false);
  keySeekUs = -1;
  keySeekWaiting = false;
  if (host.TickTimerRunning() || player.IsOpen()) {
    host.StopTickTimer();
    player.Close();
    if (showPlay) view.ShowPlay(true);
  }
  if (!keepShown) map.RunScript(kShowNoticeScript);
  view.RepaintVideo();
  SetProgress(0);
  ShowPlayTime(-1);
  list.Repaint();
}

void PlaybackController::Play() {
  if (list.RowCount() == 0) return;
  if (player.IsOpen()) {
    player.Play();
    // The engine resumes at 1x: a speed chosen before (or while paused) goes on.
    if (rateStep != kNormalRateStep) SetSpeedStep(rateStep, true, true);
    view.ShowPlay(false);
    pausedFlag = 0;
    return;
  }
  // Nothing open: the one selected row; with none selected, the remembered
  // recording (the one last stopped), else the first row.
  const int selected = list.NextSelectedRow(0);
  const bool oneSelected = selected >= 0 && list.NextSelectedRow(selected + 1) < 0;
  const int remembered = RememberedRow();
  if (list.SelectionMark() >= 0 && oneSelected) OpenRecording(selected);
  else if (selected < 0) OpenRecording(remembered >= 0 ? remembered : 0);
}

void PlaybackController::Pause() {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  view.ShowPlay(true);
  player.Pause();
  pausedFlag = 1;
}

void PlaybackController::TogglePlay() {
  if (list.RowCount() == 0) return;
  // After a stop the space bar starts again, as Play does.
  if (!player.IsOpen() || pausedFlag == 1) Play();
  else Pause();
}

void PlaybackController::StopPlayback() {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  pausedFlag = 1;
  currentIndex = -1;
  CloseRecording(true);
  if (!keepShown) ShowSpeed(-1);
  catalogue.SetRememberedKey({});
  if (!currentKey.isEmpty()) {
    catalogue.FreeTrack(currentKey);
    samples = nullptr;
    sampleCount = 0;
    catalogue.SetRememberedKey(currentKey);
  }
  currentKey.clear();
  // The entry may be removed from the catalogue once nothing plays.
  currentEntry = nullptr;
  trip = {};
  tripIndex = -1;
}

void PlaybackController::StepFrame() {
  if (list.RowCount() == 0 || !player.IsOpen()) return;
  view.ShowPlay(true);
  keySeekUs = -1;
  keySeekWaiting = false;
  player.Step();
  SetSpeedStep(kNormalRateStep, false);
  tickHold = kTickHoldAfterStep;
}

void PlaybackController::PlayPrevious() {
  if (list.RowCount() == 0) return;
  // After a stop: from the recording that was stopped.
  const int from = player.IsOpen() ? currentIndex : RememberedRow();
  if (from <= 0 || from >= list.RowCount()) return;
  if (!OpenRecording(from - 1)) {
    currentIndex = -1;
    list.Repaint();
  }
}

void PlaybackController::PlayNext() {
  const int rows = list.RowCount();
  if (rows == 0) return;
  int opened;
  const int remembered = player.IsOpen() ? -1 : RememberedRow();
  if (currentIndex >= 0 && currentIndex < rows - 1) opened = OpenRecording(currentIndex + 1);
  else if (remembered >= 0 && remembered < rows - 1) opened = OpenRecording(remembered + 1);
  else if (!currentKey.isEmpty() && list.NextSelectedRow(0) < 0) opened = OpenRecording(0);
  else return;
  if (!opened) {
    currentIndex = -1;
    list.Repaint();
  }
}

void PlaybackController::SetSpeedStep(int step, bool apply) { SetSpeedStep(step, apply, false); }

void PlaybackController::SetSpeedStep(int step, bool apply, bool resuming) {
  step = std::clamp(step, 0, kMaxRateStep);
  rateStep = step;
  view.SetRateStep(step);
  const bool slower = step < kNormalRateStep;
  const int n = slower ? 4 - step : step - 2;
  const QString label = slower ? QString::asprintf("1/%dx", n) : QString::asprintf("%dx", n);
  if (apply) {
    // Nothing open: back to 1x. Paused: the speed waits for play to resume.
    if (!player.IsOpen()) {
      SetSpeedStep(kNormalRateStep, false);
      return;
    }
    if (pausedFlag == 0 || resuming) player.SetSpeed(n, !slower);
  }
  view.SetRateLabel(label);
}

void PlaybackController::Seek(int position) {
  if (!player.IsOpen()) {
    SetProgress(0);
    return;
  }
  SetProgress(position);
  keySeekUs = -1;
  keySeekWaiting = false;
  if (tripIndex >= 0) {
    SeekOnTrip(progressMax > 0 ? static_cast<std::int64_t>(double(progressPosition) / progressMax *
                                                          double(trip.totalUs))
                               : 0);
    return;
  }
  const double fraction = progressMax > 0 ? double(progressPosition) / progressMax : 0.0;
  player.SeekFraction(fraction);
  ShowPlayTime(static_cast<std::int64_t>(fraction * double(player.DurationUs())));
  tickHold = kTickHoldAfterSeek;
}

void PlaybackController::SetVolume(int position) {
  muted = false;
  volume = std::clamp(position, 0, kMaxVolume);
  view.SetVolumePosition(volume);
  player.SetVolume(volume);
  if (onRememberedChange) onRememberedChange();
}

void PlaybackController::OnPlaybackError() {
  // Stopping comes first, so that playback does not wait for the user to answer the message.
  StopPlayback();
  Tell(kStringCannotPlay);
}

void PlaybackController::ShowSpeed(double knots) {
  shownKnots = knots;
  const SpeedReadout readout = ::ShowSpeed(knots, currentEntry, speedUnit);
  view.SetSpeedText(readout.labelText, readout.panelValue);
}

void PlaybackController::DrawInfoText(int second) {
  captionSecond = second;
  const InfoTexts texts = ::DrawInfoText(second, samples, sampleCount, currentEntry, clockOffset, speedUnit);
  player.ShowCaptions(texts.text1, texts.text2);
}

void PlaybackController::ShowPlayTime(std::int64_t positionUs) {
  shownPositionUs = positionUs;
  if (positionUs < 0 || !player.IsOpen()) {
    view.SetPlayTime({}, {});
    return;
  }
  const RecordingClock clock =
      RecordingClockAt(static_cast<int>(positionUs / 1000000), samples, sampleCount, currentEntry, clockOffset);
  const std::int64_t total = tripIndex >= 0 ? trip.totalUs : player.DurationUs();
  view.SetPlayTime(PlayTimeText(TripUs(positionUs), total, showRemaining),
                   clock.valid ? ClockText(clock.time) : QString());
}

void PlaybackController::ToggleRemainingTime() {
  showRemaining = !showRemaining;
  if (shownPositionUs >= 0) ShowPlayTime(shownPositionUs);
}

QString PlaybackController::TimeTipAt(double fraction) const {
  const std::int64_t duration = tripIndex >= 0 ? trip.totalUs : player.DurationUs();
  if (!player.IsOpen() || duration <= 0) return {};
  const auto at = static_cast<std::int64_t>(std::clamp(fraction, 0.0, 1.0) * double(duration));
  // On a trip: the clock of that second of the recording it falls in.
  const int index = tripIndex >= 0 ? trip.IndexAt(at) : -1;
  int count = sampleCount;
  const GpsSample* track = index >= 0 ? trip.Samples(index, &count) : samples;
  const RecordingEntry* entry = index >= 0 ? catalogue.Entry(trip.keys[index]) : currentEntry;
  const std::int64_t within = index >= 0 ? at - trip.startUs[index] : at;
  const RecordingClock clock =
      RecordingClockAt(static_cast<int>(within / 1000000), track, count, entry, clockOffset);
  QString tip = DurationText(at);
  if (clock.valid) tip += '\n' + ClockText(clock.time);
  return tip;
}

void PlaybackController::SetSpeedUnit(SpeedUnit value) {
  speedUnit = value;
  view.SetSpeedUnit(value);
  map.RunScript(SpeedUnitScript(value == SpeedUnit::Mph));
  if (onRememberedChange) onRememberedChange();
  ShowSpeed(shownKnots);
  if (player.IsOpen() && captionSecond >= 0 && currentEntry && currentEntry->kind == KindAvi)
    DrawInfoText(captionSecond);
}

void PlaybackController::ToggleSpeedUnit() {
  SetSpeedUnit(speedUnit == SpeedUnit::Kmh ? SpeedUnit::Mph : SpeedUnit::Kmh);
}
