#pragma once
// Keeps the remembered state (view_state.h) of the running viewer: reads it
// once the view and playback exist and puts it in place (volume, mute, unit,
// the add dialogs' folder, the panels, the window), then writes it whenever
// it changes (soon after, in one rewrite) and when the viewer ends.
#include <QObject>
#include <QTimer>

#include "app/view/view_state.h"

class CChildView;
class PlaybackController;
class FullScreenSwitch;

class ViewStateKeeper final : public QObject {
  Q_OBJECT
 public:
  ViewStateKeeper(CChildView& view, PlaybackController& controller, const FullScreenSwitch& fullScreen);
  ~ViewStateKeeper() override;  // writes what is current

  void Save();
  const ViewState& Current() const { return state; }
  // The snapshot dialog's folder; written with the rest.
  void SetSnapshotFolder(const QString& folder);

  // How soon after a change the file is written.
  static constexpr int kSaveDelayMs = 500;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply();
  void Collect();
  void SaveSoon();

  CChildView& view;
  PlaybackController& controller;
  const FullScreenSwitch& fullScreen;
  ViewState state;
  QTimer saveTimer;
  bool applying = false;
};
