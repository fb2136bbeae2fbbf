#pragma once
// What `roavix` is asked on its command line: the help, the version, or the
// folders and files to add once the view exists. Read before anything of Qt
// is made, so that the help, the version and a wrong option answer without a
// display.
#include <QString>
#include <QStringList>

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  QStringList paths;     // absolute, in the given order
  bool verbose = false;  // the program's debug messages on stderr
  bool resetSettings = false;  // forget the remembered state before starting
  QString error;         // for Error: the message
};

// arguments: without the program's name (as the process got them). Paths are
// made absolute against workingFolder; "--" ends the options. Qt's own
// options (-platform NAME, -display NAME, ...) are skipped with their values:
// the application object reads them.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder);

// The text of --help; it ends with a line break.
QString CommandLineHelp();
