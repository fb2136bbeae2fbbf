#pragma once
// A video window of the main view: channel 0 carries the picture (its video
// surface is the engine's target), channel 1 is the black backdrop of the
// video area. Files dropped on it go to the main view.
#include <cstdint>

#include "platform/message_widget.h"
#include "render/video_window.h"

class FullScreenSwitch;

class MovieWndDlg : public MessageWidget {
  Q_OBJECT
 public:
  explicit MovieWndDlg(QWidget* parent = nullptr);
  ~MovieWndDlg() override;

  // The main view (drops go there) and the engine channel of this window.
  void SetOwner(WindowHandle view, int channel);
  int Channel() const { return channel; }
  WindowHandle Owner() const { return owner; }

  // The full-screen switch that double-clicks, the bottom strip and Esc use.
  void SetFullScreenSwitch(FullScreenSwitch* fullScreenSwitch) { switcher = fullScreenSwitch; }
  // What a double-click on the picture does: full screen and back. False
  // when this window has nothing to show in full screen.
  bool ToggleFullScreen();

  // The rows at the bottom of the full-screen picture that show the control
  // panel.
  static constexpr int kControlPanelStrip = 70;

  // What the renderer presents into: fills the whole window.
  VideoWindow* Surface() const { return surface; }

  // 1 while this window's channel is in full screen.
  int fullScreen = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  WindowHandle owner = 0;
  int channel = 0;
  VideoWindow* surface;
  FullScreenSwitch* switcher = nullptr;
};
