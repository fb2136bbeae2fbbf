#pragma once
// The viewer's keyboard in the real windows: the frame, the control panel
// and the list and map panels. A key of the table (player_keys.h) is taken
// before the focused control or the map page sees it, and runs on the
// playback controller, full screen or the snapshot menu. Space and Esc keep
// their own routes (released, as before). UI thread only.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/playback/player_keys.h"

class CChildView;
class FullScreenSwitch;
class PlaybackController;
class QLabel;

// The key list: a small page in the view's colours and language, over the
// frame; any key or click closes it.
class KeyListPage final : public QWidget {
  Q_OBJECT
 public:
  KeyListPage(QWidget* frame, std::uint16_t language);
  void ShowOver(QWidget* frame);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class ViewKeys final : public QObject {
  Q_OBJECT
 public:
  ViewKeys(CChildView& view, PlaybackController& controller);
  ~ViewKeys() override;

  // Runs one action as its key would.
  void Run(PlayerKey action);
  KeyListPage* Page() const { return page; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsViewerWindow(QObject* watched) const;
  void ToggleKeyList();

  CChildView& view;
  PlaybackController& controller;
  QPointer<KeyListPage> page;  // made on first use, owned by the frame
};
