#pragma once
// The base of the panels that hang under the main frame: a top-level window
// of its own, owned by the main view, kept docked to one edge of the frame,
// slid out of that edge when shown, following the frame, and snapped to the
// frame's edges while the user drags it. We place the window ourselves
// (under Wayland the program runs on XWayland).
#include <QPointer>

#include "platform/message_widget.h"
#include "recordings/docking/docking_geometry.h"

class CSlideSon : public MessageWidget {
  Q_OBJECT
 public:
  // owner: the main view; the frame is its top-level window.
  explicit CSlideSon(QWidget* owner);
  ~CSlideSon() override;

  // Takes the owner's window as the frame; dockSide 1, slideDelay 0.
  bool Create(QWidget* owner);

  // Puts the panel, at the rectangle's size, behind the frame's docking edge,
  // docked again.
  void PlaceBehindFrame(const QRect& rect);
  // Moves the panel out of the docking edge and shows it.
  void SlideOut();
  // Shows the panel undocked at a place of the desktop.
  void PlaceUndocked(const QPoint& topLeft);
  // The same for a screen with no room under the frame: a place for this
  // run only, which the user has not chosen (until they drag the panel).
  void PlaceForScreen(const QPoint& topLeft);
  bool PlacedForScreen() const { return placedForScreen; }
  // Attaches the panel to the frame's docking edge again, at its end.
  void Dock();
  // Keeps a docked panel attached after the frame moved or resized; the
  // docked flag.
  bool FollowFrame();

  QWidget* Frame() const { return frame; }
  bool Docked() const { return state.docked; }
  bool Dragging() const { return state.dragging; }
  int DockOffset() const { return state.offset; }

  int dockSide = kDockRight;
  int dockAlign = kAlignLeft;
  int slideDelay = 0;  // ms per 5-pixel step; 0: no animation
  // The main window's skin width (W0), for the half-width snap.
  int frameBaseWidth = 0;

  // A drag of the panel starts and ends (a press on the panel's surface or
  // on a label that moves it).
  void BeginDrag();
  void EndDrag();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;

 private:
  QRect FrameRect() const;
  void PlaceAt(const QRect& rect);
  DockPlacement Placement() const { return {dockSide, dockAlign}; }

  QPointer<QWidget> frame;
  DockState state;
  bool adjusting = false;  // inside our own move
  bool placedForScreen = false;
  QPoint dragStart;        // global press point of a drag on the panel itself
  QPoint panelStart;
};
