#include "platform/dialogs.h"

#include <QDebug>
#include <atomic>

namespace {

// Used before any dialogs are installed: nothing can be asked, so everything
// is cancelled, and that is logged so that it never passes silently.
class NoDialogs final : public Dialogs {
 public:
  int MessageBox(const QString& text, MessageButtons buttons, QWidget*) override {
    qWarning().noquote() << "unanswered message:" << text;
    return CancelAnswer(buttons);
  }
  QString BrowseFolder(const QString&, QWidget*, const QString&) override { return {}; }
  QStringList OpenFiles(const QString&, QWidget*, const QString&) override { return {}; }
  QString SaveFile(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
  bool Print(QPrinter&, QWidget*) override { return false; }
};

NoDialogs noDialogs;
// Not owned: whoever installs an object must replace or clear the pointer before that object dies.
std::atomic<Dialogs*> installed{nullptr};

}  // namespace

int CancelAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return IDOK;
    case MessageButtons::YesNo: return IDNO;
    case MessageButtons::OkCancel: return IDCANCEL;
  }
  return IDCANCEL;
}

Dialogs& AppDialogs() {
  Dialogs* d = installed.load();
  return d ? *d : noDialogs;
}

void SetAppDialogs(Dialogs* dialogs) { installed.store(dialogs); }

QList<QPair<QString, QStringList>> ParseFileFilter(const QString& filter) {
  QList<QPair<QString, QStringList>> result;
  const QStringList parts = filter.split('|');
  // Parts are taken in pairs. "A|*.a;*.b|B|*.c||" splits into six, and the empty fifth stops the
  // loop after two pairs.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // the closing "||"
    result.append({parts[i], parts[i + 1].split(';', Qt::SkipEmptyParts)});
  }
  return result;
}

int Dialogs::MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner) {
  return MessageBox(details.isEmpty() ? text : text + "\n\n" + details, MessageButtons::Ok, owner);
}
