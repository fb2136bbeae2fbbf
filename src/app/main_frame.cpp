#include "app/main_frame.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <QIcon>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "app/child_view.h"
#include "app/frame_shape.h"
#include "platform/message_ids.h"

Q_LOGGING_CATEGORY(lcFrame, "roavix.frame")

std::atomic<WindowHandle> mainViewWindow{0};

CMainFrame::CMainFrame() : MessageWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("CMainFrame");
  // A second copy looks for this title; it is never shown.
  setWindowTitle("Roavix");
  setWindowIcon(QIcon(":/app/icon.png"));
  setMinimumSize(0, 0);
  // Until the main view sizes the frame to the skin.
  resize(1024, 640);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  mainViewWindow.store(0);
}

bool CMainFrame::Create() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view = new CChildView(this);
  layout->addWidget(view);
  setFocusProxy(view);
  mainViewWindow.store(view->Handle());
  // Releasing the space bar anywhere in the frame toggles play.
  qApp->installEventFilter(this);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!view->Create(screen ? screen->geometry().size() : QSize(0, 0))) return false;
  UpdateShape();
  return true;
}

void CMainFrame::SetMinimumTrackSize(QSize size) { setMinimumSize(size); }

void CMainFrame::RestoreAndRaise() {
  qCDebug(lcFrame) << "restore and raise requested";
  if (windowState() & Qt::WindowMinimized)
    setWindowState(windowState() & ~Qt::WindowMinimized);
  else if (windowState() & Qt::WindowMaximized)
    showNormal();
  show();
  raise();
  activateWindow();
  // A message or a dialog that is open stays in front of the frame.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
    modal->raise();
    modal->activateWindow();
  }
}

void CMainFrame::RouteCommand(int id) {
  if (view && view->OnCommand(id)) return;
  // The frame's own commands: none beyond closing, which comes as a message.
}

std::intptr_t CMainFrame::OnWindowMessage(int id, WParam wParam, LParam) {
  if (id == WM_COMMAND) RouteCommand(static_cast<int>(wParam));
  if (id == WM_CLOSE_FRAME) close();
  return 0;
}

void CMainFrame::UpdateShape() {
  // No region when maximised, in full screen (the frame covers the monitor)
  // or before the view exists.
  if ((windowState() & Qt::WindowMaximized) || !view || view->Playback().InFullScreen()) {
    clearMask();
  } else {
    setMask(FrameShape(width(), height()));
  }
  update();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  MessageWidget::resizeEvent(event);
  UpdateShape();
}

void CMainFrame::changeEvent(QEvent* event) {
  MessageWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) UpdateShape();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // The frame's native window sees each key of the frame once, before it goes
  // to the focus widget; the panels, which are windows of their own, send the
  // toggle themselves.
  if (event->type() == QEvent::KeyRelease && watched == windowHandle()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
      if (WindowHandle target = mainViewWindow.load()) SendMessage(target, WM_TOGGLE_PLAY);
    }
  }
  return MessageWidget::eventFilter(watched, event);
}
