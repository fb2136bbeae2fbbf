#include "platform/scripted_dialogs.h"

ScriptedDialogs::ScriptedDialogs() { SetAppDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() {
  // An object installed later stays in place. Dialogs that were installed before this one are not
  // restored.
  if (&AppDialogs() == this) SetAppDialogs(nullptr);
}

QStringList ScriptedDialogs::MessageTexts() const {
  QStringList texts;
  for (const auto& q : questions)
    if (q.kind == DialogQuestion::Kind::Message) texts << q.text;
  return texts;
}

// Succeeds when the front reply holds a T, and writes out only then. A reply of another kind is
// used up all the same and noted in mismatches, so the next question gets the following reply; an
// empty queue is no mismatch.
template <typename T>
bool ScriptedDialogs::Next(T& out, const char* what) {
  if (answers.empty()) return false;
  auto answer = std::move(answers.front());
  answers.pop_front();
  if (auto* value = std::get_if<T>(&answer)) {
    out = std::move(*value);
    return true;
  }
  mismatches << QString("answer of the wrong kind for %1").arg(what);
  return false;
}

int ScriptedDialogs::MessageBox(const QString& text, MessageButtons buttons, QWidget*) {
  questions.push_back({DialogQuestion::Kind::Message, text, buttons, {}, {}, {}, {}, {}});
  int answer = 0;
  if (Next(answer, "a message box")) return answer;
  return CancelAnswer(buttons);
}

int ScriptedDialogs::MessageBoxWithDetails(const QString& text, const QString& details, QWidget* owner) {
  const int answer = MessageBox(text, MessageButtons::Ok, owner);
  questions.back().details = details;
  return answer;
}

QString ScriptedDialogs::BrowseFolder(const QString& title, QWidget*, const QString& startFolder) {
  questions.push_back({DialogQuestion::Kind::Folder, title, MessageButtons::Ok, {}, {}, {}, {}, startFolder});
  QString path;
  Next(path, "the folder browser");
  return path;
}

QStringList ScriptedDialogs::OpenFiles(const QString& filter, QWidget*, const QString& startFolder) {
  questions.push_back({DialogQuestion::Kind::OpenFiles, {}, MessageButtons::Ok, filter, {}, {}, {}, startFolder});
  QStringList paths;
  Next(paths, "the open-files dialog");
  return paths;
}

QString ScriptedDialogs::SaveFile(const QString& filter, const QString& initialName,
                                  const QString& defaultSuffix, QWidget*) {
  questions.push_back(
      {DialogQuestion::Kind::SaveFile, {}, MessageButtons::Ok, filter, initialName, defaultSuffix, {}, {}});
  QString path;
  Next(path, "the save dialog");
  return path;
}

bool ScriptedDialogs::Print(QPrinter& printer, QWidget*) {
  questions.push_back({DialogQuestion::Kind::Print, {}, MessageButtons::Ok, {}, {}, {}, {}, {}});
  PrintAnswer answer;
  if (!Next(answer, "the print dialog") || !answer) return false;
  return answer(printer);
}
