#include "app/child_view.h"

#include <cstdio>

#include "app/loading_msg_dlg.h"
#include "platform/dialogs.h"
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

  // The configuration, the language and the skin, with progress in the
  // loading dialog.
  if (!resources.Load([this](const QString& text) { ShowLoadingText(text); })) {
    // For whoever started the program from a terminal (or a test run that
    // would otherwise just see the process end).
    std::fprintf(stderr, "roavix: cannot read the resource archive beside the program; ending\n");
    loadingDialog->hide();
    loadingDialog.reset();
    AppDialogs().MessageBox("The resource file is damaged!! Please re-install the software.",
                            MessageButtons::Ok);
    return false;
  }
  language = resources.UiLanguage();
  return true;
}

void CChildView::ShowLoadingText(const QString& text) {
  if (!loadingDialog) return;
  SendMessage(loadingDialog->Handle(), WM_LOADING_TEXT, 0,
              reinterpret_cast<LParam>(text.utf16()));
}

bool CChildView::OnCommand(int) { return false; }

std::intptr_t CChildView::OnWindowMessage(int, WParam, LParam) { return 0; }
