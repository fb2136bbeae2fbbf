// roavix-tool: the command-line companion over the program's core.
#include <QCoreApplication>
#include <QApplication>
#include <cstdio>
#include <memory>

#include "tool/tool_command.h"

std::map<std::string, ToolCommand>& ToolCommands() {
  static std::map<std::string, ToolCommand> commands;
  return commands;
}

int ToolUsageError(const QString& message) {
  std::fprintf(stderr, "roavix-tool: %s\n", message.toLocal8Bit().constData());
  return 2;
}

namespace {

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: roavix-tool COMMAND [ARGS...]\n\ncommands:\n");
  if (ToolCommands().empty()) std::fprintf(out, "  (none yet)\n");
  for (const auto& [name, command] : ToolCommands())
    std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Pictures and offscreen windows need a GUI application; no screen is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
    PrintHelp(args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  const std::string name = args.takeFirst().toStdString();
  auto it = ToolCommands().find(name);
  if (it == ToolCommands().end()) {
    ToolUsageError(QString("unknown command '%1' (see roavix-tool --help)").arg(QString::fromStdString(name)));
    return 2;
  }
  return it->second.run(args);
}
