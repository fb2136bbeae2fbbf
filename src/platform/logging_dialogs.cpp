#include "platform/logging_dialogs.h"

#include <cstdio>

namespace {
void Log(const char* kind, const QString& text) {
  QString oneLine = text;
  // A line break becomes a backslash and an n, so that a message of several lines still makes one
  // line of output.
  oneLine.replace('\n', "\\n");
  std::fprintf(stderr, "dialog %s: %s\n", kind, oneLine.toUtf8().constData());
  std::fflush(stderr);
}
}  // namespace

int LoggingDialogs::MessageBox(const QString& text, MessageButtons buttons, QWidget*) {
  Log("message", text);
  return CancelAnswer(buttons);
}

QString LoggingDialogs::BrowseFolder(const QString& title, QWidget*, const QString&) {
  Log("folder", title);
  return {};
}

QStringList LoggingDialogs::OpenFiles(const QString& filter, QWidget*, const QString&) {
  Log("open-files", filter);
  return {};
}

QString LoggingDialogs::SaveFile(const QString& filter, const QString&, const QString&, QWidget*) {
  Log("save", filter);
  return {};
}

bool LoggingDialogs::Print(QPrinter&, QWidget*) {
  Log("print", {});
  return false;
}
