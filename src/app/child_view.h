#pragma once
// The main view: the controller that owns every other object of the user
// interface. Its creation shows the loading dialog, reads the resources and
// builds the interface.
#include <cstdint>
#include <memory>

#include "platform/message_widget.h"
#include "skin/res_storage.h"

class LoadingMsgDlg;

class CChildView : public MessageWidget {
  Q_OBJECT
 public:
  explicit CChildView(QWidget* parent = nullptr);
  ~CChildView() override;

  // The view's creation steps. False when the resource archive cannot be
  // read: the user has been told, nothing else is built, and the program
  // ends with exit code 0.
  bool Create();

  // Sends a progress text to the loading dialog, if it exists.
  void ShowLoadingText(const QString& text);

  // Offers a command; true when the view handled it.
  bool OnCommand(int id);

  LoadingMsgDlg* LoadingDialog() const { return loadingDialog.get(); }
  // The resource store, lent to every panel.
  ResStorage& Resources() { return resources; }
  // The language of every string the view loads; uiLanguage once loaded.
  std::uint16_t Language() const { return language; }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;

 private:
  ResStorage resources;
  std::uint16_t language = 0;
  std::unique_ptr<LoadingMsgDlg> loadingDialog;
};
