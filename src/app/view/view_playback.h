#pragma once
// Playback in the main view: the engine player, the controller, full screen
// and the screen saver inhibition, plugged into CChildView through its
// playback routes. The transport view writes the bottom bar's controls and
// the control panel's twins; the host runs the view's playback tick, the
// repair dialog and the free-space query. Made once the view is created.
#include <QObject>
#include <array>
#include <memory>

#include "app/playback/engine_player.h"
#include "app/playback/playback_controller.h"
#include "app/playback/playback_host.h"
#include "app/playback/transport_view.h"
#include "app/video/full_screen.h"
#include "app/view/play_time_label.h"
#include "app/view/view_keys.h"
#include "app/view/view_routes.h"
#include "platform/keep_awake.h"
#include "recordings/map/map_page_base.h"

class CChildView;
class CStaticEx;

// The map page until the map view exists: never ready, every text dropped.
class AbsentMapPage final : public MapPageBase {
 public:
  int CheckPageReady() override { return -1; }
  int RunScript(const QString&) override { return 1; }

 protected:
  bool IsOnline() const override { return false; }
};

class ViewPlayback final : public QObject,
                           public IViewPlayback,
                           private ITransportView,
                           private IPlaybackHost {
  Q_OBJECT
 public:
  explicit ViewPlayback(CChildView& view);
  ~ViewPlayback() override;

  // IViewPlayback
  QString CurrentKey() const override { return controller.CurrentKey(); }
  void SetCurrentIndex(int row) override { controller.SetCurrentIndex(row); }
  void StopPlayback() override { controller.StopPlayback(); }
  int OpenRecording(int row) override { return controller.OpenRecording(row); }
  bool IsOpen() const override { return controller.IsOpen(); }
  void Play() override { controller.Play(); }
  void Pause() override { controller.Pause(); }
  void TogglePlay() override { controller.TogglePlay(); }
  void StepFrame() override { controller.StepFrame(); }
  void PlayPrevious() override { controller.PlayPrevious(); }
  void PlayNext() override { controller.PlayNext(); }
  void SetSpeedStep(int step, bool apply) override { controller.SetSpeedStep(step, apply); }
  void Seek(int position) override { controller.Seek(position); }
  void SetVolume(int position) override { controller.SetVolume(position); }
  void Tick() override { controller.Tick(); }
  void OnPlaybackError(int) override { controller.OnPlaybackError(); }
  void Shutdown() override;
  std::int64_t PositionUs() const override { return player.IsOpen() ? player.PositionUs() : -1; }
  std::int64_t DurationUs() const override { return player.IsOpen() ? player.DurationUs() : -1; }
  double ProgressFractionOf(const QString& key, std::int64_t positionUs) const override;
  bool InFullScreen() const override { return fullScreen.Active(); }

  PlaybackController& Controller() { return controller; }
  IPlayer& Player() { return player; }
  FullScreenSwitch& FullScreen() { return fullScreen; }
  ::KeepAwake& Awake() { return keepAwake; }
  ViewKeys& Keys() { return keys; }
  PlayTimeLabel& PlayTime() { return *playTime; }

 protected:
  // Esc released anywhere in the view leaves full screen; hovering the
  // progress slider shows the time under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ITransportView
  void ShowPlay(bool playShown) override;
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;
  void SetRateStep(int step) override;
  void SetRateLabel(const QString& text) override;
  void SetVolumePosition(int position) override;
  void SetSpeedText(const QString& text, int panelValue) override;
  void SetPlayTime(const QString& time, const QString& clock) override;
  void SetSpeedUnit(SpeedUnit unit) override;
  void LeaveFullScreen() override { fullScreen.LeaveFullScreen(); }
  void RepaintVideo() override;
  void FocusView() override;

  // IPlaybackHost
  void StartTickTimer(int periodMs) override;
  void StopTickTimer() override;
  bool TickTimerRunning() const override;
  void StartSeekRetry(int ms) override;
  void KeepAwake(bool on) override { keepAwake.SetOn(on); }
  RepairAnswer RunRepairDialog(const QString& path, const QString& destination, std::uint16_t language) override;
  std::optional<std::uint64_t> FreeSpace(const QString& path) override { return DriveFreeSpace(path); }
  QString FolderUnwritable(const QString& folder) override { return FolderWriteProblem(folder); }

  bool ShowProgressTip(const QPoint& local, const QPoint& global);
  // The bar's and the control panel's km/h and mph labels.
  std::array<CStaticEx*, 4> UnitLabels() const;
  IMapPage& MapPage();

  CChildView& view;
  EnginePlayer player;
  AbsentMapPage absentMap;
  ::KeepAwake keepAwake;
  FullScreenSwitch fullScreen;
  PlaybackController controller;
  ViewKeys keys;
  PlayTimeLabel* playTime = nullptr;  // owned by the bottom bar
};
