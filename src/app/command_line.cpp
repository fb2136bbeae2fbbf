#include "app/command_line.h"

#include <QDir>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The program's own options, in the order --help lists them.
struct ProgramOption {
  QStringList names;  // the short form first, when there is one
  const char* help;
  std::function<void(CommandLine&)> apply;
};

const std::vector<ProgramOption>& ProgramOptions() {
  static const std::vector<ProgramOption> options = {
      {{"-h", "--help"}, "show this help and end", [](CommandLine& c) { c.action = CommandLine::Action::Help; }},
      {{"--version"}, "show the version and end", [](CommandLine& c) { c.action = CommandLine::Action::Version; }},
      {{"--verbose"}, "write the program's debug messages to stderr", [](CommandLine& c) { c.verbose = true; }},
      {{"--reset-settings"}, "forget what earlier runs remembered (volume, unit, folders,\n"
                             "                   panels, window place: [State] of Roavix.conf)",
       [](CommandLine& c) { c.resetSettings = true; }},
  };
  return options;
}

// Options the application object takes itself, with one or two dashes;
// "value" ones take the next argument unless written as -name=value.
struct QtOption {
  const char* name;
  bool value;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"display", true},
    {"geometry", true}, {"title", true}, {"name", true}, {"style", true}, {"stylesheet", true},
    {"session", true}, {"reverse", false}, {"widgetcount", false}, {"nograb", false}, {"dograb", false},
    {"sync", false},
};

// The Qt option `argument` names, or nullptr.
const QtOption* FindQtOption(const QString& argument) {
  QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
  name = name.left(name.indexOf('='));
  for (const QtOption& option : kQtOptions)
    if (name == QLatin1String(option.name)) return &option;
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder) {
  CommandLine out;
  bool optionsEnded = false;
  const QDir here(workingFolder);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith('-') || argument.size() == 1) {
      out.paths << QDir::cleanPath(here.absoluteFilePath(argument));
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const auto own = std::find_if(ProgramOptions().begin(), ProgramOptions().end(),
                                  [&](const ProgramOption& o) { return o.names.contains(argument); });
    if (own != ProgramOptions().end()) {
      own->apply(out);
      // The help and the version answer alone, whatever else is given.
      if (out.action != CommandLine::Action::Run) return out;
      continue;
    }
    if (const QtOption* qt = FindQtOption(argument)) {
      if (qt->value && !argument.contains('=')) ++i;
      continue;
    }
    out = CommandLine{};
    out.action = CommandLine::Action::Error;
    out.error = QString("roavix: unknown option %1").arg(argument);
    return out;
  }
  return out;
}

QString CommandLineHelp() {
  QString text =
      "Usage: roavix [OPTION...] [FOLDER|FILE...]\n"
      "A viewer for the recordings of a car dash camera.\n"
      "\n"
      "Folders and files given are added to the list as if dropped on the window\n"
      "(a folder adds its recordings); the first added recording is selected.\n"
      "When Roavix already runs for this user, they are handed to it and its\n"
      "window comes to the front.\n"
      "\n";
  for (const ProgramOption& option : ProgramOptions()) {
    const bool hasShort = option.names.size() > 1;
    QString names = hasShort ? option.names.join(", ") : "    " + option.names.first();
    text += QString("  %1  %2\n").arg(names, -13).arg(QString::fromUtf8(option.help));
  }
  text +=
      "\n"
      "Qt's own options (-platform NAME, -display NAME, -style NAME, ...) are\n"
      "passed to Qt. SIGTERM, SIGINT and SIGHUP end the viewer as closing its\n"
      "window does.\n";
  return text;
}
