#pragma once
// The main view: the controller that owns every other object of the user
// interface. Its creation shows the loading dialog, reads the resources and
// builds the interface.
#include <memory>

#include "platform/message_widget.h"

class LoadingMsgDlg;

class CChildView : public MessageWidget {
  Q_OBJECT
 public:
  explicit CChildView(QWidget* parent = nullptr);
  ~CChildView() override;

  // The view's creation steps; false ends the program.
  bool Create();

  // Sends a progress text to the loading dialog, if it exists.
  void ShowLoadingText(const QString& text);

  // Offers a command; true when the view handled it.
  bool OnCommand(int id);

  LoadingMsgDlg* LoadingDialog() const { return loadingDialog.get(); }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;

 private:
  std::unique_ptr<LoadingMsgDlg> loadingDialog;
};
