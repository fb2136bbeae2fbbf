#include "skin/controls/base_wnd.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

#include "platform/message_ids.h"
#include "skin/controls/drop_forward.h"
#include "skin/controls/tool_tip_text.h"

CBaseWnd::CBaseWnd(QWidget* parent) : MessageWidget(parent) {
  // Mouse moves without a button feed the hover tracking.
  setMouseTracking(true);
}

CBaseWnd::~CBaseWnd() = default;

// Reparenting comes first because Qt's setParent hides the widget and moves it to the new parent's
// origin, which would undo the geometry and visibility set here.
bool CBaseWnd::Create(QWidget* parent, const QRect& rect, int id, bool visible) {
  if (parent != parentWidget()) setParent(parent);
  controlId = id;
  setGeometry(rect);
  setVisible(visible);
  return true;
}

void CBaseWnd::Redraw() { update(); }

void CBaseWnd::DrawContent(QPainter&) {}

std::intptr_t CBaseWnd::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_DRAW_CHILD_BACKGROUND) return OnDrawChildBackground(wParam, lParam);
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}

std::intptr_t CBaseWnd::OnDrawChildBackground(WParam, LParam lParam) {
  auto* request = reinterpret_cast<ChildBackgroundRequest*>(lParam);
  // Before the first buffered paint there is nothing to copy; the asking control then keeps the
  // transparent pixels it started with.
  if (!request || !request->dc || backBuffer.isNull()) return 0;
  QPoint origin = request->rect.topLeft();
  // mapTo works only towards an ancestor, so a child elsewhere in the widget tree goes through
  // global coordinates. Without a child the rectangle is taken as this control's own coordinates.
  if (request->child) {
    origin = isAncestorOf(request->child) ? request->child->mapTo(this, origin)
                                           : mapFromGlobal(request->child->mapToGlobal(origin));
  }
  // The buffer holds device pixels.
  const qreal ratio = backBuffer.devicePixelRatio();
  // At a ratio of 1.5, the logical origin (10, 20) reads from pixel (15, 30).
  const QRectF source(QPointF(origin) * ratio, QSizeF(request->rect.size()) * ratio);
  const auto mode = request->dc->compositionMode();
  // Source mode replaces the target pixels, alpha included, instead of blending. The painter
  // belongs to the asker, so its mode is put back afterwards.
  request->dc->setCompositionMode(QPainter::CompositionMode_Source);
  request->dc->drawImage(request->rect, backBuffer, source);
  request->dc->setCompositionMode(mode);
  return 0;
}

void CBaseWnd::PaintInto(QImage& target) {
  target.fill(Qt::transparent);
  QPainter dc(&target);
  if (skinFlags & SKIN_PARENT_BACKGROUND) {
    // A parent that is not a MessageTarget cannot be asked, and the background stays transparent.
    // The request lives on the stack, so the message has to be sent, not posted.
    if (auto* parentTarget = dynamic_cast<MessageTarget*>(parentWidget())) {
      ChildBackgroundRequest request{&dc, rect(), this};
      SendMessage(parentTarget->Handle(), WM_DRAW_CHILD_BACKGROUND,
                  static_cast<WParam>(Handle()), reinterpret_cast<LParam>(&request));
    }
  }
  DrawContent(dc);
}

void CBaseWnd::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  QImage temporary;
  QImage* buffer = &temporary;
  if (skinFlags & SKIN_BACKBUFFER) {
    // The kept buffer is reallocated only when its pixel size changes, as after a resize or a move
    // to a screen with another ratio.
    if (backBuffer.size() != pixels)
      backBuffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    buffer = &backBuffer;
  } else {
    // Drops a buffer left from when the flag was set, so that children are not given outdated
    // pixels.
    backBuffer = QImage();
    temporary = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  }
  // Must precede PaintInto: with the ratio set, the painter works in logical coordinates. A 100 by
  // 30 control at 1.5 then fills 150 by 45 pixels.
  buffer->setDevicePixelRatio(ratio);
  PaintInto(*buffer);
  QPainter window(this);
  window.drawImage(0, 0, *buffer);
}

void CBaseWnd::mouseMoveEvent(QMouseEvent* event) {
  if ((skinFlags & SKIN_HOVER) && !hover) {
    hover = true;
    trackingLeave = true;
    Redraw();
  }
  MessageWidget::mouseMoveEvent(event);
  if ((event->buttons() & Qt::LeftButton) && KeepsPresses()) event->accept();
}

void CBaseWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed = true;
    Redraw();
  }
  MessageWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && KeepsPresses()) event->accept();
}

void CBaseWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) CancelPress();
  MessageWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && KeepsPresses()) event->accept();
}

void CBaseWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is a second press for the controls.
  mousePressEvent(event);
}

void CBaseWnd::CancelPress() {
  pressed = false;
  if (mouseGrabber() == this) releaseMouse();
  Redraw();
}

bool CBaseWnd::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToolTipMarkup(toolTip(), QToolTip::font()), this,
                       QRect(), toolTipDuration());
    return true;
  }
  return MessageWidget::event(event);
}

void CBaseWnd::leaveEvent(QEvent* event) {
  // The flag is armed by the first move, so a tracked hover reports its leave once.
  if (trackingLeave) {
    trackingLeave = false;
    OnMouseLeave();
  }
  MessageWidget::leaveEvent(event);
}

void CBaseWnd::hideEvent(QHideEvent* event) {
  // A hidden control loses its press, as on a cancel-mode message.
  if (pressed) CancelPress();
  MessageWidget::hideEvent(event);
}

void CBaseWnd::OnMouseHover() {
  hover = true;
  Redraw();
}

void CBaseWnd::OnMouseLeave() {
  hover = false;
  Redraw();
}

void CBaseWnd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();  // never closes a dialog or presses a default button
      return;
    default:
      MessageWidget::keyPressEvent(event);
  }
}

// Qt delivers a drop only where the drag was accepted, so the enter and move handlers make the
// same test.
void CBaseWnd::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptDrops() && CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void CBaseWnd::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptDrops() && CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void CBaseWnd::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(dropTarget, event->mimeData());
  event->acceptProposedAction();
}

QImage CBaseWnd::LoadResourceBitmap(int id) {
  QImage image(QString(":/bitmaps/%1.bmp").arg(id));
  if (image.isNull()) SKIN_TRACE("Fail LoadImage:%d", id);
  return image;
}

bool CBaseWnd::SetZOrder(QWidget* first, QWidget* second, QWidget* third, QWidget* fourth) {
  QWidget* chain[] = {first, second, third, fourth};
  bool ok = true;
  // Working from front to back keeps the pairs already stacked adjacent; in reverse, moving the
  // second widget would leave the third behind. A pair that cannot be stacked is skipped and makes
  // the result false, but the remaining pairs are still handled.
  for (int i = 1; i < 4; ++i) {
    QWidget* above = chain[i - 1];
    QWidget* below = chain[i];
    if (!above || !below || above == below || above->parentWidget() != below->parentWidget()) {
      ok = false;
      continue;
    }
    below->stackUnder(above);
  }
  if (!ok) SKIN_TRACE("CBaseWnd::SetZOrder fail");
  return ok;
}
