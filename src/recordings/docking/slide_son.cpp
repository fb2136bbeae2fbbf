#include "recordings/docking/slide_son.h"

#include <QMouseEvent>
#include <QThread>

#include "skin/controls/static_ex.h"

CSlideSon::CSlideSon(QWidget* owner)
    : MessageWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
  // Shown without taking the focus from the frame.
  setAttribute(Qt::WA_ShowWithoutActivating);
  if (owner) frame = owner->window();
}

CSlideSon::~CSlideSon() = default;

bool CSlideSon::Create(QWidget* owner) {
  frame = owner ? owner->window() : nullptr;
  // Delay and side are reset here, so they must be set after Create; dockAlign and frameBaseWidth
  // keep their values.
  slideDelay = 0;
  dockSide = kDockRight;
  state = DockState{};
  return frame != nullptr;
}

QRect CSlideSon::FrameRect() const { return frame ? frame->frameGeometry() : QRect(); }

void CSlideSon::PlaceAt(const QRect& rect) {
  // setGeometry can call moveEvent before it returns. Without the flag, a snap made during a drag
  // would enter the snapping code again.
  adjusting = true;
  setGeometry(rect);
  adjusting = false;
}

void CSlideSon::PlaceBehindFrame(const QRect& rect) {
  // Shown from behind the frame, the panel is docked again, whatever place
  // it had before it was closed.
  state = DockState{};
  placedForScreen = false;
  if (!frame) return;
  if (dockSide == kDockBottom) frame->raise();
  PlaceAt(PlaceBehindRect(FrameRect(), rect.size(), Placement()));
  show();
  if (frame) frame->raise();
}

void CSlideSon::SlideOut() {
  if (!frame) return;
  const QRect frameRect = FrameRect();
  if (dockSide == kDockBottom && slideDelay <= 0) {
    PlaceAt(SlideOutRect(frameRect, geometry(), Placement()));
    show();
    return;
  }
  // Without a delay, a side panel stays where PlaceBehindFrame put it.
  if (slideDelay <= 0) return;
  // The animated slide blocks the interface thread for its whole length.
  const int w = width(), h = height();
  if (dockSide == kDockBottom) {
    const int x = BottomDockLeft(frameRect, w, dockAlign, 0);
    // Starts with the panel's bottom on the frame's bottom. A height of 100 gives 21 positions,
    // about 210 ms at a delay of 10.
    for (int y = frameRect.y() + frameRect.height() - h, moved = 0; moved <= h; y += 5, moved += 5) {
      PlaceAt(QRect(x, y, w, h));
      if (moved == 0) show();
      QThread::msleep(slideDelay);
    }
    return;
  }
  const int step = dockSide == kDockRight ? 5 : -5;
  // On the right, a panel 200 wide goes from x 700 to 900 when the frame's right edge is 900.
  int x = dockSide == kDockRight ? frameRect.x() + frameRect.width() - w : frameRect.x();
  for (int moved = 0; moved <= w; moved += 5, x += step) {
    QThread::msleep(slideDelay);
    PlaceAt(QRect(x, frameRect.y() + 4, w, frameRect.height() - 8));
  }
}

void CSlideSon::PlaceUndocked(const QPoint& topLeft) {
  placedForScreen = false;
  state.docked = false;
  state.dragging = false;
  PlaceAt(QRect(topLeft, size()));
  show();
}

void CSlideSon::PlaceForScreen(const QPoint& topLeft) {
  PlaceUndocked(topLeft);
  placedForScreen = true;
}

void CSlideSon::Dock() {
  placedForScreen = false;
  state = DockState{};
  FollowFrame();
}

bool CSlideSon::FollowFrame() {
  // With no frame to follow, the last known docked state is the answer.
  if (!frame) return state.docked;
  const FollowResult follow = FollowFrameRect(FrameRect(), geometry(), Placement(), state, frameBaseWidth);
  if (follow.panel != geometry()) PlaceAt(follow.panel);
  return follow.result;
}

void CSlideSon::BeginDrag() {
  state.dragging = true;
  placedForScreen = false;
}

void CSlideSon::EndDrag() {
  // A release without a drag must not overwrite the stored offset.
  if (!state.dragging) return;
  state.dragging = false;
  if (dockSide == kDockBottom) state.offset = DockOffsetFor(FrameRect(), geometry(), dockAlign);
}

void CSlideSon::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    BeginDrag();
    dragStart = event->globalPosition().toPoint();
    panelStart = pos();
  }
  MessageWidget::mousePressEvent(event);
}

void CSlideSon::mouseMoveEvent(QMouseEvent* event) {
  // Measured from the press, not from the last position. A snapped panel thus comes free once the
  // pointer has gone beyond the snap distance, where small steps would be swallowed one by one.
  if (state.dragging && (event->buttons() & Qt::LeftButton))
    move(panelStart + (event->globalPosition().toPoint() - dragStart));
  MessageWidget::mouseMoveEvent(event);
}

void CSlideSon::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) EndDrag();
  MessageWidget::mouseReleaseEvent(event);
}

void CSlideSon::moveEvent(QMoveEvent* event) {
  MessageWidget::moveEvent(event);
  if (adjusting || !state.dragging || !frame) return;
  // Snap before the position is kept; then the docked flag follows it.
  const QRect snapped = SnapDraggedRect(FrameRect(), geometry(), frameBaseWidth);
  if (snapped != geometry()) PlaceAt(snapped);
  if (dockSide == kDockBottom) {
    const QRect f = FrameRect();
    // Pulling the panel's top more than 10 pixels from the frame's bottom undocks it, so
    // FollowFrame stops holding it there.
    state.docked = Within(y(), f.y() + f.height());
  }
}

std::intptr_t CSlideSon::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  // The labels that move the panel report their presses and releases here;
  // only a press inside a grip (not on its resize edge) starts a drag.
  if (id == WM_LBUTTONDOWN && LabelHitCode(wParam) == HTCLIENT) BeginDrag();
  if (id == WM_LBUTTONUP) EndDrag();
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}
