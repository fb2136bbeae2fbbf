#pragma once
// Every question the program asks the user goes through Dialogs: message
// boxes, the folder and file choosers and the print dialog. The program uses
// the Qt implementation; tests install a ScriptedDialogs.
#include <QString>
#include <QStringList>

class QWidget;
class QPrinter;

enum class MessageButtons { Ok, YesNo, OkCancel };

// Answers of a message box, with the window system's values.
enum DialogAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// File filters are written in the program's own form:
// "Video File (*.mp4)|*.mp4|AVI File (*.avi)|*.avi||".
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // One of IDOK, IDCANCEL, IDYES, IDNO.
  virtual int MessageBox(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                         QWidget* owner = nullptr) = 0;
  // A plain message (one OK button) with a longer text behind a details
  // area; without details it is MessageBox. The default shows the details
  // below the text.
  virtual int MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner = nullptr);
  // The chosen folder, or empty when cancelled. The browser starts in
  // startFolder when it is given.
  virtual QString BrowseFolder(const QString& title, QWidget* owner = nullptr, const QString& startFolder = {}) = 0;
  // Existing files, several at once; empty when cancelled.
  virtual QStringList OpenFiles(const QString& filter, QWidget* owner = nullptr,
                                const QString& startFolder = {}) = 0;
  // A file name to save to (never confirmed for overwriting here); empty when
  // cancelled. defaultSuffix is added when the name has none ("jpg").
  virtual QString SaveFile(const QString& filter, const QString& initialName,
                           const QString& defaultSuffix, QWidget* owner = nullptr) = 0;
  // The print dialog (no page range, no selection; printing to a PDF file
  // is one of its printers) on this printer; true when the user confirmed,
  // and the printer then holds the choice.
  virtual bool Print(QPrinter& printer, QWidget* owner = nullptr) = 0;
};

// What a message box answers when the user closes it without choosing: OK for
// a plain message, No for a question, Cancel for OK/Cancel.
int CancelAnswer(MessageButtons buttons);

// The process-wide dialogs. Until something is installed, questions are
// answered as cancelled and logged.
Dialogs& AppDialogs();
void SetAppDialogs(Dialogs* dialogs);

// Splits the program's filter form into (description, patterns) pairs.
QList<QPair<QString, QStringList>> ParseFileFilter(const QString& filter);
