#pragma once
// Dialogs for tests: every question is recorded as the user would have seen it,
// and answered from a queue given beforehand. An empty queue answers "cancel"
// (IDCANCEL, IDNO for Yes/No, IDOK for a plain message).
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "platform/dialogs.h"

struct DialogQuestion {
  enum class Kind { Message, Folder, OpenFiles, SaveFile, Print };
  Kind kind;
  QString text;  // message text or chooser title
  MessageButtons buttons = MessageButtons::Ok;
  QString filter;
  QString initialName;
  QString defaultSuffix;
  QString details;  // a message's details area
  QString startFolder;  // where a folder or file chooser started
};

class ScriptedDialogs final : public Dialogs {
 public:
  // A print answer fills in the printer (name, output file, orientation...) and
  // says whether the user confirmed.
  using PrintAnswer = std::function<bool(QPrinter&)>;
  using Reply = std::variant<int, QString, QStringList, PrintAnswer>;

  ScriptedDialogs();  // installs itself as AppDialogs()
  ~ScriptedDialogs() override;

  void Answer(Reply reply) { answers.push_back(std::move(reply)); }

  const std::vector<DialogQuestion>& Questions() const { return questions; }
  // Texts of the message boxes shown, in order.
  QStringList MessageTexts() const;
  // Answers that did not fit the question they were used for.
  const QStringList& Mismatches() const { return mismatches; }
  std::size_t PendingAnswers() const { return answers.size(); }

  int MessageBox(const QString& text, MessageButtons buttons, QWidget* owner) override;
  int MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner) override;
  QString BrowseFolder(const QString& title, QWidget* owner, const QString& startFolder) override;
  QStringList OpenFiles(const QString& filter, QWidget* owner, const QString& startFolder) override;
  QString SaveFile(const QString& filter, const QString& initialName,
                   const QString& defaultSuffix, QWidget* owner) override;
  bool Print(QPrinter& printer, QWidget* owner) override;

 private:
  template <typename T>
  bool Next(T& out, const char* what);

  std::deque<Reply> answers;
  std::vector<DialogQuestion> questions;
  QStringList mismatches;
};
