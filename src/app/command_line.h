#pragma once
// What `roavix` is asked on its command line: the help, the version, or the
// folders and files to add once the view exists.
#include <QString>
#include <QStringList>

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QStringList paths;  // absolute, in the given order
  QString error;      // for Error: the message
};

// arguments: without the program's name. Paths are made absolute against
// workingFolder; "--" ends the options.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder);

// The text of --help.
QString CommandLineHelp();
