#pragma once
// The top-level window: borderless, captionless, with cut-off corners; it holds
// the main view as its only child.
#include <QSize>
#include <atomic>

#include "platform/message_widget.h"

class CChildView;

// The main view's window, published by the frame that holds it; 0 until the
// frame has created it. Components get their targets handed down instead.
extern std::atomic<WindowHandle> mainViewWindow;

class CMainFrame : public MessageWidget {
  Q_OBJECT
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Creates the main view for the primary screen and publishes it as
  // mainViewWindow. False when the view could not be created.
  bool Create();

  CChildView* View() const { return view; }

  // The smallest size the user can give the frame (the skin's main window).
  void SetMinimumTrackSize(QSize size);

  // What a second copy of the program asks for.
  void RestoreAndRaise();

  // Offers a command to the view first, then to the frame.
  void RouteCommand(int id);

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateShape();

  CChildView* view = nullptr;
};
