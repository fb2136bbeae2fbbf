#pragma once
// Dialogs for runs without a user (smoke tests, scripts): each question is
// written to stderr as one line and answered as cancelled (OK for a plain
// message). The program uses them when ROAVIX_DIALOGS=log.
#include "platform/dialogs.h"

class LoggingDialogs final : public Dialogs {
 public:
  int MessageBox(const QString& text, MessageButtons buttons, QWidget* owner) override;
  QString BrowseFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
  QStringList OpenFiles(const QString& filter, QWidget* owner, const QString& startFolder) override;
  QString SaveFile(const QString& filter, const QString& initialName,
                   const QString& defaultSuffix, QWidget* owner) override;
  bool Print(QPrinter& printer, QWidget* owner) override;
};
