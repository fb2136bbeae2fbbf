#include "app/view/view_playback.h"

#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "app/child_view.h"
#include "app/view/view_ids.h"
#include "imagetools/defog_dlg.h"
#include "platform/app_settings.h"
#include "platform/native_path.h"
#include "recordings/map/map_dlg.h"
#include "recordings/repair/repair_wait_dlg.h"

namespace {

const char* const kProgramName = "Roavix";
const char* const kAwakeReason = "Playing a recording";

void Write(CSliderCtrlEx& slider, int position) {
  // The thumb the user is dragging stays under the mouse; the release seeks.
  if (slider.IsPressed()) return;
  slider.SetPos(position);
  slider.update();
}

void Write(CStaticEx& label, const QString& text) {
  label.SetWindowText(text);
  label.update();
}

}  // namespace

ViewPlayback::ViewPlayback(CChildView& owner)
    : view(owner),
      keepAwake(kProgramName, kAwakeReason),
      fullScreen(FullScreenParts{owner.window(), &owner.VideoWindow0(), &owner.VideoWindow1(), &owner.ControlPanel(),
                                 &owner.MapPanel(), owner.DefogDialog(), &owner.ListPanel(), &player,
                                 [&owner] { owner.Layout(); }, {}}),
      controller(player, *this, *this, MapPage(), owner.Catalogue(), owner.ListPanel().Rows(), owner.Language()),
      keys(owner, controller) {
  view.VideoWindow0().SetFullScreenSwitch(&fullScreen);
  view.VideoWindow1().SetFullScreenSwitch(&fullScreen);
  PlaybackControlDialog& panel = view.ControlPanel();
  panel.onCommand = [this](int command) { view.OnCommand(command); };
  panel.onLeaveFullScreen = [this] { fullScreen.LeaveFullScreen(); };
  panel.onCloseProgram = [this] { view.OnClose(); };
  view.installEventFilter(this);
  view.Slider(kSliderProgress).installEventFilter(this);
  controller.SetVolume(view.Slider(kSliderVolume).GetPos());
  controller.SetGpsClockOffset(ParseGpsClockOffset(ReadSettingString("Settings/Gps", "clockOffset", QString())));
  controller.SetTripGapSeconds(TripGapSetting());
  playTime = new PlayTimeLabel(&view.Label(kLblBottomBar), &view.Label(kLblKmh), &view.Button(kBtnPrevious));
  playTime->onTimeClicked = [this] { controller.ToggleRemainingTime(); };
  for (CStaticEx* label : UnitLabels()) label->installEventFilter(this);
  SetSpeedUnit(controller.Unit());
}

ViewPlayback::~ViewPlayback() {
  view.removeEventFilter(this);
  view.Slider(kSliderProgress).removeEventFilter(this);
  for (CStaticEx* label : UnitLabels()) label->removeEventFilter(this);
  delete playTime;
  view.VideoWindow0().SetFullScreenSwitch(nullptr);
  view.VideoWindow1().SetFullScreenSwitch(nullptr);
  PlaybackControlDialog& panel = view.ControlPanel();
  panel.onCommand = nullptr;
  panel.onLeaveFullScreen = nullptr;
  panel.onCloseProgram = nullptr;
}

IMapPage& ViewPlayback::MapPage() {
  if (MapDlg* page = view.MapPanel().MapView()) return *page;
  return absentMap;
}

void ViewPlayback::Shutdown() {
  controller.StopPlayback();
  // Open with the list emptied: close all the same.
  if (player.IsOpen()) controller.CloseRecording(false);
  keepAwake.SetOn(false);
}

bool ViewPlayback::ShowProgressTip(const QPoint& local, const QPoint& global) {
  CSliderCtrlEx& slider = view.Slider(kSliderProgress);
  const int maximum = slider.GetRangeMax();
  if (maximum <= 0) return false;
  const int position = std::clamp(slider.Geometry().PositionAt(local.x()), 0, maximum);
  const QString tip = controller.TimeTipAt(double(position) / maximum);
  if (tip.isEmpty()) return false;
  QToolTip::showText(global, tip, &slider);
  return true;
}

std::array<CStaticEx*, 4> ViewPlayback::UnitLabels() const {
  PlaybackControlDialog& panel = view.ControlPanel();
  return {&view.Label(kLblKmh), &view.Label(kLblMph), &panel.KmhLabel(), &panel.MphLabel()};
}

bool ViewPlayback::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // A click on the speed unit switches between km/h and mph.
    const auto* press = static_cast<QMouseEvent*>(event);
    for (CStaticEx* label : UnitLabels())
      if (watched == label && press->button() == Qt::LeftButton) {
        controller.ToggleSpeedUnit();
        return true;
      }
  }
  if (watched == &view.Slider(kSliderProgress)) {
    if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      if (!ShowProgressTip(help->pos(), help->globalPos())) QToolTip::hideText();
      return true;
    }
    if (event->type() == QEvent::MouseMove && QToolTip::isVisible()) {
      const auto* move = static_cast<QMouseEvent*>(event);
      ShowProgressTip(move->position().toPoint(), move->globalPosition().toPoint());
    }
    if (event->type() == QEvent::Leave) QToolTip::hideText();
    return QObject::eventFilter(watched, event);
  }
  if (watched == &view && event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) fullScreen.LeaveFullScreen();
  }
  return QObject::eventFilter(watched, event);
}

void ViewPlayback::ShowPlay(bool playShown) {
  PlaybackControlDialog& panel = view.ControlPanel();
  view.Button(kBtnPlay).setVisible(playShown);
  view.Button(kBtnPause).setVisible(!playShown);
  panel.ButtonAt(PlaybackControlDialog::kPlay).setVisible(playShown);
  panel.ButtonAt(PlaybackControlDialog::kPause).setVisible(!playShown);
}

void ViewPlayback::SetProgressRange(int maximum) {
  view.Slider(kSliderProgress).SetRangeMax(maximum);
  view.ControlPanel().ProgressSlider().SetRangeMax(maximum);
}

void ViewPlayback::SetProgressPosition(int position) {
  Write(view.Slider(kSliderProgress), position);
  Write(view.ControlPanel().ProgressSlider(), position);
}

void ViewPlayback::SetRateStep(int step) {
  Write(view.Slider(kSliderRate), step);
  Write(view.ControlPanel().RateSlider(), step);
}

void ViewPlayback::SetRateLabel(const QString& text) {
  Write(view.Label(kLblRate), text);
  Write(view.ControlPanel().RateLabel(), text);
}

void ViewPlayback::SetVolumePosition(int position) {
  Write(view.Slider(kSliderVolume), position);
  Write(view.ControlPanel().VolumeSlider(), position);
}

void ViewPlayback::SetSpeedText(const QString& text, int panelValue) {
  Write(view.Label(kLblSpeed), text);
  view.ControlPanel().SetSpeedValue(panelValue);
}

void ViewPlayback::SetPlayTime(const QString& time, const QString& clock) { playTime->SetTexts(time, clock); }

void ViewPlayback::SetSpeedUnit(SpeedUnit unit) {
  const bool mph = unit == SpeedUnit::Mph;
  PlaybackControlDialog& panel = view.ControlPanel();
  view.Label(kLblKmh).setVisible(!mph);
  view.Label(kLblMph).setVisible(mph);
  panel.KmhLabel().setVisible(!mph);
  panel.MphLabel().setVisible(mph);
  view.OnSpeedUnitShown(mph);
}

void ViewPlayback::RepaintVideo() {
  for (MovieWndDlg* window : {&view.VideoWindow0(), &view.VideoWindow1()}) {
    // Nothing open: the window is black again.
    if (!player.IsOpen()) window->Surface()->ClearPicture();
    window->update();
  }
}

void ViewPlayback::FocusView() { view.setFocus(); }

void ViewPlayback::StartTickTimer(int periodMs) { view.Timers().SetTimer(TIMER_PLAYBACK_TICK, periodMs); }
void ViewPlayback::StopTickTimer() { view.Timers().KillTimer(TIMER_PLAYBACK_TICK); }
bool ViewPlayback::TickTimerRunning() const { return view.Timers().IsRunning(TIMER_PLAYBACK_TICK); }
void ViewPlayback::StartSeekRetry(int ms) { QTimer::singleShot(ms, this, [this] { controller.RetryKeySeek(); }); }

RepairAnswer ViewPlayback::RunRepairDialog(const QString& path, const QString& destination, std::uint16_t language) {
  RepairWaitDlg::Worker worker;
  if (!destination.isEmpty()) {
    const std::filesystem::path copy(NativePath(destination).toStdString());
    worker = [copy](const std::filesystem::path& recording, RepairJob& job, RepairProgress& progress,
                    std::time_t now) { RepairRecordingCopy(recording, copy, job, progress, now); };
  }
  RepairWaitDlg dialog(&view, path, language, worker);
  dialog.exec();
  if (dialog.Result() == kRepairDone) return {true, {}};
  return {false, DisplayPath(PathFromNative(QByteArray::fromStdString(dialog.Job().message)))};
}

double ViewPlayback::ProgressFractionOf(const QString& key, std::int64_t positionUs) const {
  // The slider covers the trip being played, else the open recording.
  const TripPlan& trip = controller.Trip();
  std::int64_t at = positionUs, length = DurationUs();
  if (trip.Active()) {
    const int index = trip.IndexOf(key);
    if (index < 0) return -1;
    at += trip.startUs[std::size_t(index)];
    length = trip.totalUs;
  } else if (key != controller.CurrentKey()) {
    return -1;
  }
  return length > 0 ? std::clamp(double(at) / double(length), 0.0, 1.0) : -1;
}
