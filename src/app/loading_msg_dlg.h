#pragma once
// The splash window shown while the configuration and the skin are read: the
// splash picture, the progress text and the version.
#include <QLabel>

#include "platform/message_widget.h"

class LoadingMsgDlg : public MessageWidget {
  Q_OBJECT
 public:
  explicit LoadingMsgDlg(QWidget* parent = nullptr);

  QString ProgressText() const { return progressText->text(); }
  QString VersionText() const { return versionText->text(); }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;

 private:
  QLabel* picture;       // control 1065
  QLabel* progressText;  // control 1020
  QLabel* versionText;   // control 1021
};
