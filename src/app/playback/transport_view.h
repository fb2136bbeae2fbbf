#pragma once
// The playback controls as the controller sees them. Every call writes the
// bottom bar's control and its twin on the full-screen control panel
// together, so the two sets never disagree.
#include <QString>

#include "app/playback/info_text.h"

class ITransportView {
 public:
  virtual ~ITransportView() = default;

  // true: the play buttons are seen and the pause buttons hidden; false the
  // reverse (each pair shares one place).
  virtual void ShowPlay(bool playShown) = 0;
  // Both progress sliders: range 0..maximum, and a position within it.
  virtual void SetProgressRange(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;
  // Both rate sliders (step 0..6) and both rate labels.
  virtual void SetRateStep(int step) = 0;
  virtual void SetRateLabel(const QString& text) = 0;
  // Both volume sliders, 0..128.
  virtual void SetVolumePosition(int position) = 0;
  // The bar's speed label text and the control panel's speed value (-1 none).
  virtual void SetSpeedText(const QString& text, int panelValue) = 0;
  // The unit labels of the bar and of the control panel: km/h or mph.
  virtual void SetSpeedUnit(SpeedUnit unit) = 0;
  // The bar's play time ("0:42 / 1:00") and the clock of the current second
  // ("2014/01/01 16:30:42"); empty texts when nothing is open or no clock.
  virtual void SetPlayTime(const QString& time, const QString& clock) = 0;
  // Leaves full screen when a channel is in it (before every message box).
  virtual void LeaveFullScreen() = 0;
  // Repaints both video windows with erasing.
  virtual void RepaintVideo() = 0;
  // Gives the keyboard focus to the main view.
  virtual void FocusView() = 0;
};

// A transport view that keeps what was last written, for tests and for
// roavix-tool.
class RecordingTransportView : public ITransportView {
 public:
  void ShowPlay(bool shown) override { playShown = shown; }
  void SetProgressRange(int maximum) override { progressMax = maximum; }
  void SetProgressPosition(int position) override {
    progress = position;
    ++progressWrites;
  }
  void SetRateStep(int step) override { rateStep = step; }
  void SetRateLabel(const QString& text) override { rateLabel = text; }
  void SetVolumePosition(int position) override { volume = position; }
  void SetSpeedText(const QString& text, int value) override {
    speedText = text;
    panelSpeed = value;
  }
  void SetSpeedUnit(SpeedUnit value) override { unit = value; }
  void SetPlayTime(const QString& time, const QString& clock) override {
    playTime = time;
    clockText = clock;
  }
  void LeaveFullScreen() override { ++fullScreenLeaves; }
  void RepaintVideo() override { ++videoRepaints; }
  void FocusView() override { ++focusRequests; }

  bool playShown = true;
  int progressMax = 100;
  int progress = 0;
  int progressWrites = 0;
  int rateStep = 3;
  QString rateLabel = QStringLiteral("1x");
  int volume = 50;
  QString speedText = QStringLiteral("    ---");
  int panelSpeed = -1;
  SpeedUnit unit = SpeedUnit::Kmh;
  QString playTime;
  QString clockText;
  int fullScreenLeaves = 0;
  int videoRepaints = 0;
  int focusRequests = 0;
};
