#include "platform/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {
const char* const kMessageTitle = "Roavix";
}

QString ToQtFileFilter(const QString& filter) {
  QStringList out;
  for (const auto& [description, patterns] : ParseFileFilter(filter)) {
    // Qt reads the patterns from the last parentheses of each entry.
    QString name = description;
    // The description's own parentheses are cut off and written again from the patterns: "Video
    // File (*.mp4)" becomes "Video File", then "Video File (*.mp4)". One at position 0 stays,
    // since cutting there would leave no description.
    const int open = name.lastIndexOf('(');
    if (open > 0) name = name.left(open).trimmed();
    // The two-argument arg fills both places in one pass, so a "%2" inside a description is left
    // alone.
    out << QString("%1 (%2)").arg(name, patterns.join(' '));
  }
  return out.join(";;");
}

int QtDialogs::MessageBox(const QString& text, MessageButtons buttons, QWidget* owner) {
  QMessageBox box(owner);
  box.setWindowTitle(kMessageTitle);
  box.setText(text);
  switch (buttons) {
    case MessageButtons::Ok:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MessageButtons::OkCancel:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
  }
  // exec runs its own event loop, so timers and posted messages are still delivered while the box
  // is open.
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel has no case of its own: it arrives here, and CancelAnswer gives IDCANCEL for
    // OkCancel.
    default: return CancelAnswer(buttons);
  }
}

int QtDialogs::MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner) {
  if (details.isEmpty()) return MessageBox(text, MessageButtons::Ok, owner);
  QMessageBox box(owner);
  box.setWindowTitle(kMessageTitle);
  box.setIcon(QMessageBox::Warning);
  box.setText(text);
  box.setDetailedText(details);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return IDOK;
}

QString QtDialogs::BrowseFolder(const QString& title, QWidget* owner, const QString& startFolder) {
  return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
}

QStringList QtDialogs::OpenFiles(const QString& filter, QWidget* owner, const QString& startFolder) {
  return QFileDialog::getOpenFileNames(owner, QString(), startFolder, ToQtFileFilter(filter));
}

QString QtDialogs::SaveFile(const QString& filter, const QString& initialName,
                            const QString& defaultSuffix, QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(ToQtFileFilter(filter));
  // One leading dot is removed, so ".jpg" and "jpg" both give "jpg".
  dialog.setDefaultSuffix(QString(defaultSuffix).remove(0, defaultSuffix.startsWith('.') ? 1 : 0));
  // The caller refuses existing names itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // A name with "*" is a pattern rather than a file, so it is not preselected.
  if (!initialName.isEmpty() && !initialName.contains('*')) dialog.selectFile(initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool QtDialogs::Print(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  // Without it a machine with no printer offers nothing to print on.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  return dialog.exec() == QDialog::Accepted;
}
