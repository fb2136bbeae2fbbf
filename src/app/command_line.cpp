/*
 * Sorts the arguments into one action and a list of paths in a single pass. The first help,
 * version or unknown option ends the pass at once, so what follows it is not looked at, while
 * paths collected before it stay in the result.
 */
#include "app/command_line.h"

#include <QDir>

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder) {
  CommandLine out;
  bool optionsEnded = false;
  const QDir here(workingFolder);
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      out.action = CommandLine::Action::Help;
      return out;
    } else if (!optionsEnded && argument == "--version") {
      out.action = CommandLine::Action::Version;
      return out;
    } else if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
      // A lone "-" is too short to count as an option and becomes a path, as does everything after
      // the first "--".
      out.action = CommandLine::Action::Error;
      out.error = QString("roavix: unknown option %1 (roavix --help lists them)").arg(argument);
      return out;
    } else {
      // From /home/a, "../b/x.avi" becomes /home/b/x.avi; whether it exists is not checked here.
      out.paths << QDir::cleanPath(here.absoluteFilePath(argument));
    }
  }
  return out;
}

QString CommandLineHelp() {
  return "Usage: roavix [FOLDER|FILE...]\n"
         "A viewer for the recordings of a car dash camera.\n"
         "\n"
         "Folders and files given are added to the list as if dropped on the window\n"
         "(a folder adds its recordings); the first added recording is selected.\n"
         "When Roavix already runs, they are handed to it and its window comes to\n"
         "the front.\n"
         "\n"
         "  -h, --help     show this help and end\n"
         "      --version  show the version and end\n";
}
