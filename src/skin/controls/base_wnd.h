#pragma once
// Base of the skinned button, slider and label: painting through an
// off-screen bitmap, the background behind a control taken from its parent's
// back buffer, hover and press tracking, Enter and Escape swallowed, dropped
// files forwarded to the drop target, and the stacking of sibling windows.
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <cstdint>

#include "platform/message_widget.h"
#include "skin/controls/colour_ops.h"
#include "skin/controls/debug_trace.h"
#include "skin/controls/painter.h"

// Bits 0..2 of skinFlags; the subclasses use the higher bits.
inline constexpr std::uint32_t SKIN_BACKBUFFER = 0x1;         // keep the back buffer between paints
inline constexpr std::uint32_t SKIN_PARENT_BACKGROUND = 0x2;  // parent paints what lies behind
inline constexpr std::uint32_t SKIN_HOVER = 0x4;              // track hover and leave

// lParam of WM_DRAW_CHILD_BACKGROUND (sent; wParam: the asking control's
// handle): paint what lies behind `rect` (the control's client coordinates)
// into `dc` at `rect`.
struct ChildBackgroundRequest {
  QPainter* dc;
  QRect rect;
  QWidget* child;
};

class CBaseWnd : public MessageWidget {
  Q_OBJECT
 public:
  explicit CBaseWnd(QWidget* parent = nullptr);
  ~CBaseWnd() override;

  // Places the control on `parent` at `rect` (the parent's client
  // coordinates) with its control id; shown unless `visible` is false.
  virtual bool Create(QWidget* parent, const QRect& rect, int controlId, bool visible = true);

  int ControlId() const { return controlId; }
  void SetControlId(int id) { controlId = id; }

  virtual void Redraw();
  // Draws the control; the background is already in place.
  virtual void DrawContent(QPainter& dc);
  virtual std::intptr_t OnDrawChildBackground(WParam wParam, LParam lParam);
  virtual void OnMouseHover();
  virtual void OnMouseLeave();

  // Loads bitmap resource `id` (":/bitmaps/<id>.bmp"); a null image with the
  // trace "Fail LoadImage:%d" when there is none.
  QImage LoadResourceBitmap(int id);

  // Stacks `second` directly behind `first`, `third` behind `second` and
  // `fourth` behind `third`. All four must be siblings.
  static bool SetZOrder(QWidget* first, QWidget* second, QWidget* third, QWidget* fourth);

  bool IsHover() const { return hover; }
  bool IsPressed() const { return pressed; }
  // The kept back buffer (null image without SKIN_BACKBUFFER).
  const QImage& BackBuffer() const { return backBuffer; }

  std::uint32_t skinFlags = 0;
  WindowHandle notifyTarget = 0;
  // Where dropped files and folders go (the main view); 0 ignores drops.
  WindowHandle dropTarget = 0;

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  // Shows the control's tip wrapped at kToolTipMaxWidth.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // The press is over: pressed cleared and the mouse let go.
  void CancelPress();
  // Whether a left-button press, the drag that follows it and its release
  // stay with this control. Buttons and sliders keep them, so that nothing
  // beneath them (a frame piece, a panel) moves while they are worked; a
  // label hands them on to what it stands on.
  virtual bool KeepsPresses() const { return true; }

  bool hover = false;
  bool pressed = false;

 private:
  // Paints the whole control into `target` (background, then content).
  void PaintInto(QImage& target);

  QImage backBuffer;
  int controlId = 0;
  bool trackingLeave = false;
};
