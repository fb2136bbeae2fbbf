// roavix-tool: the command-line companion over the program's core.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/native_path.h"
#include "tool/full_tool.h"
#include "tool/tool_command.h"

namespace {

// Commands that draw widgets or skinned pictures need the GUI application
// (on the offscreen platform); the others start with the core one, which
// costs far less per call of a script.
const std::set<std::string> kGuiCommands = {"skin-sheet", "control-sheet", "defog", "play", "bundle"};
// Commands that only roavix-tool-full holds (see full_tool.h).
const std::set<std::string> kMediaCommands = {"bundle", "defog", "export", "play"};

// An export draws the captions into the pictures only with --burn.
bool NeedsGui(const std::string& name, int argc, char* argv[]) {
  if (kGuiCommands.count(name)) return true;
  if (name != "export") return false;
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], "--burn") == 0) return true;
  return false;
}

bool IsHelp(const char* arg) {
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "help") == 0;
}

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: roavix-tool COMMAND [ARGS...]\n       roavix-tool [COMMAND] --help|-h\n"
                    "       roavix-tool --version\n\ncommands:\n");
  for (const auto& [name, command] : ToolCommands())
    std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
}

}  // namespace

int main(int argc, char* argv[]) {
#ifdef ROAVIX_HANDS_ON_MEDIA
  // The full tool lists every command.
  if (argc < 2 || IsHelp(argv[1])) return ExecFullTool(argv);
#endif
  if (argc < 2 || IsHelp(argv[1])) {
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("roavix-tool %s\n", ROAVIX_VERSION);
    return 0;
  }
  const std::string name = argv[1];
  const auto it = ToolCommands().find(name);
#ifdef ROAVIX_HANDS_ON_MEDIA
  if (it == ToolCommands().end() && kMediaCommands.count(name)) return ExecFullTool(argv);
#endif
  if (it == ToolCommands().end())
    return ToolUsageError(QString("unknown command '%1' (see roavix-tool --help)").arg(argv[1]));
  const ToolCommand& command = it->second;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\n\n%s\n", qPrintable(ToolUsage(command.name)), command.summary);
      return 0;
    }
  }

  std::unique_ptr<QCoreApplication> app;
  if (NeedsGui(name, argc, argv)) {
    // Pictures and offscreen windows need a GUI application; no screen is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  // argc and argv now hold what Qt left of them.
  return command.run(NativeArguments(argc, argv, 2));
}
