#include "app/child_view.h"

#include "app/loading_msg_dlg.h"
#include "platform/message_ids.h"

CChildView::CChildView(QWidget* parent) : MessageWidget(parent) {
  setObjectName("CChildView");
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x15, 0x18, 0x1d));
  setPalette(p);
}

CChildView::~CChildView() = default;

bool CChildView::Create() {
  loadingDialog = std::make_unique<LoadingMsgDlg>(this);
  loadingDialog->show();
  loadingDialog->repaint();
  return true;
}

void CChildView::ShowLoadingText(const QString& text) {
  if (!loadingDialog) return;
  SendMessage(loadingDialog->Handle(), WM_LOADING_TEXT, 0,
              reinterpret_cast<LParam>(text.utf16()));
}

bool CChildView::OnCommand(int) { return false; }

std::intptr_t CChildView::OnWindowMessage(int, WParam, LParam) { return 0; }
