#include "app/video/movie_wnd_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>

#include "skin/controls/drop_forward.h"

MovieWndDlg::MovieWndDlg(QWidget* parent) : MessageWidget(parent), surface(new VideoWindow(this)) {
  setObjectName("MovieWndDlg");
  setAcceptDrops(true);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
  // Drops on the picture reach this window's handler.
  surface->setAcceptDrops(false);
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

void MovieWndDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MovieWndDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MovieWndDlg::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(owner, event->mimeData());
  event->acceptProposedAction();
}
