#pragma once
// The program's dialogs with Qt's standard dialogs.
#include "platform/dialogs.h"

class QtDialogs final : public Dialogs {
 public:
  int MessageBox(const QString& text, MessageButtons buttons, QWidget* owner) override;
  int MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner) override;
  QString BrowseFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
  QStringList OpenFiles(const QString& filter, QWidget* owner, const QString& startFolder) override;
  QString SaveFile(const QString& filter, const QString& initialName,
                   const QString& defaultSuffix, QWidget* owner) override;
  bool Print(QPrinter& printer, QWidget* owner) override;
};

// "A|*.a;*.b|B|*.c||" in Qt's form "A (*.a *.b);;B (*.c)", keeping each
// description as written when it already names its patterns.
QString ToQtFileFilter(const QString& filter);
