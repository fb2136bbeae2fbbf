#pragma once
// The control panel shown at the bottom of the screen in full screen: the
// transport buttons, the progress, volume and rate sliders and the speed
// and rate labels over a skinned background. Created hidden.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/control_panel/control_panel_layout.h"
#include "app/control_panel/panel_background.h"

#include "platform/command_ids.h"
#include "platform/message_widget.h"
#include "platform/window_timers.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"

class ResStorage;

class PlaybackControlDialog : public MessageWidget {
  Q_OBJECT
 public:
  enum Button { kPrevious, kPlay, kPause, kStop, kStep, kNext, kSnapshotMenu, kDefog, kButtonCount };

  explicit PlaybackControlDialog(QWidget* owner);
  ~PlaybackControlDialog() override;

  // Hands over the main view and the skin, then sizes the panel, places it
  // centred at the bottom of the primary screen (`screen` is its size) and
  // builds its controls.
  void Build(WindowHandle view, ResStorage& storage, QSize screen);
  // The main view's progress, volume and rate sliders, which the panel's
  // sliders stand for.
  void SetViewSliders(WindowHandle progress, WindowHandle volume, WindowHandle rate);

  // Told by the full-screen switch at every change: the monitor full screen
  // covers, whose bottom strip keeps the panel.
  void SetFullScreenArea(const QRect& area) { fullScreenArea = area; }
  // Centred at the bottom of the full-screen monitor, wholly on it: on a
  // narrow monitor the panel is as wide as the monitor and its controls
  // close up.
  void PlaceForFullScreen();
  // The speed label: "    %d", or "    ---" for a value below 0.
  void SetSpeedValue(int value);
  int SpeedValue() const { return speedValue; }

  // The panel hides itself kAutoHideMs after the pointer left it: left the
  // panel and the bottom kBottomStrip rows of the screen. While the pointer
  // rests on either, the panel stays.
  static constexpr int kAutoHideMs = 5000;
  static constexpr std::uint32_t kAutoHideTimer = 0;
  static constexpr int kBottomStrip = 70;
  // One expiry of the auto-hide timer.
  void OnAutoHideTimer();
  bool AutoHideRunning() const { return timers.IsRunning(kAutoHideTimer); }
  int AutoHideRemainingMs() const { return timers.RemainingMs(kAutoHideTimer); }
  // The pointer moved over the panel or in the bottom strip: the countdown
  // starts again.
  void PointerOver();
  // The pointer went from there to the rest of the screen: the countdown
  // starts at that moment. Further calls wait for the next PointerOver.
  void PointerLeft();
  // Told by the full-screen switch: Esc leaves full screen only while on.
  void SetInFullScreen(bool on) { inFullScreen = on; }

  // What the owner gives: the command of a button (ID_PANEL_*), leaving full
  // screen (Esc), ending the program (Alt+F4), and where the cursor is
  // (screen coordinates; QCursor::pos when not given).
  std::function<void(int command)> onCommand;
  std::function<void()> onLeaveFullScreen;
  std::function<void()> onCloseProgram;
  std::function<QPoint()> cursorPos;

  CButtonEx& ButtonAt(Button which) { return buttons[which]; }
  CStaticEx& Background() { return background; }
  CSliderCtrlEx& ProgressSlider() { return progress; }
  CSliderCtrlEx& VolumeSlider() { return volume; }
  CSliderCtrlEx& RateSlider() { return rate; }
  CStaticEx& SpeedLabel() { return speedLabel; }
  CStaticEx& KmhLabel() { return kmhLabel; }
  CStaticEx& MphLabel() { return mphLabel; }
  CStaticEx& RateLabel() { return rateLabel; }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  void RestartAutoHide();
  // Lays the controls out for a panel `width` wide.
  void FitControls(int width);
  // Over the panel or in the bottom strip (screen coordinates).
  bool PointerInUse(const QPoint& cursor) const;
  // Keys of the panel and its controls; true when swallowed.
  bool HandleKey(QEvent* event);
  void ForwardScroll(WParam wParam, LParam source);

  ResStorage* storage = nullptr;
  WindowHandle view = 0;
  WindowHandle viewProgress = 0, viewVolume = 0, viewRate = 0;
  int speedValue = -1;
  bool pointerOver = false;  // since the last PointerOver, not left yet
  bool inFullScreen = false;
  QRect fullScreenArea;
  // The controls and their places in the skin's panel, for FitControls.
  std::vector<QWidget*> fitted;
  std::vector<PanelItem> fittedItems;

  std::array<CButtonEx, kButtonCount> buttons;
  PanelBackground background;
  CSliderCtrlEx volume;
  CSliderCtrlEx rate;
  CSliderCtrlEx progress;
  CStaticEx speedLabel;
  CStaticEx kmhLabel;
  CStaticEx mphLabel;
  CStaticEx rateLabel;
  WindowTimers timers;
};
