#include "app/video/movie_wnd_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/video/full_screen.h"
#include "skin/controls/drop_forward.h"

MovieWndDlg::MovieWndDlg(QWidget* parent) : MessageWidget(parent), surface(new VideoWindow(this)) {
  setObjectName("MovieWndDlg");
  setAcceptDrops(true);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
  // Drops, clicks and moves on the picture reach this window's handlers.
  surface->setAcceptDrops(false);
  surface->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without tracking, moves arrive only while a button is held, and plain hovering would not bring
  // up the control panel.
  setMouseTracking(true);
  surface->setGeometry(rect());
}

MovieWndDlg::~MovieWndDlg() = default;

void MovieWndDlg::SetOwner(WindowHandle view, int windowChannel) {
  owner = view;
  channel = windowChannel;
  setObjectName(QString("MovieWndDlg%1").arg(channel));
}

void MovieWndDlg::resizeEvent(QResizeEvent* event) {
  MessageWidget::resizeEvent(event);
  surface->setGeometry(rect());
}

void MovieWndDlg::keyPressEvent(QKeyEvent* event) {
  // This window never closes on Enter or Esc.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  MessageWidget::keyPressEvent(event);
}

void MovieWndDlg::keyReleaseEvent(QKeyEvent* event) {
  // Repeats from a held key are ignored, so Esc acts once, when it is really let go.
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && switcher) {
    switcher->LeaveFullScreen();
    event->accept();
    return;
  }
  MessageWidget::keyReleaseEvent(event);
}

bool MovieWndDlg::ToggleFullScreen() {
  // The playing picture goes to full screen and back; a black window left in
  // full screen by the end of its recording comes back too.
  if (!switcher || !(switcher->ChannelShowing(channel) || (fullScreen == 1 && !switcher->ChannelOpen(channel))))
    return false;
  fullScreen = fullScreen ? 0 : 1;
  switcher->SetFullScreen(fullScreen == 1, channel);
  return true;
}

void MovieWndDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  ToggleFullScreen();
  MessageWidget::mouseDoubleClickEvent(event);
}

void MovieWndDlg::mouseMoveEvent(QMouseEvent* event) {
  if (switcher && channel == switcher->Channel()) {
    if (event->position().y() >= switcher->Area().height() - kControlPanelStrip)
      switcher->ShowControlPanel();
    else
      switcher->PointerAboveStrip();
  }
  MessageWidget::mouseMoveEvent(event);
}

void MovieWndDlg::dragEnterEvent(QDragEnterEvent* event) {
  // A drag not accepted here brings no drop, which is why dropEvent forwards without testing the
  // data again.
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MovieWndDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MovieWndDlg::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(owner, event->mimeData());
  event->acceptProposedAction();
}
