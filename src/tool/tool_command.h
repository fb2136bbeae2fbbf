#pragma once
// The subcommands of roavix-tool. Each lives in its own file and registers
// itself with a static ToolCommandRegistration.
#include <QString>
#include <QStringList>
#include <map>
#include <string>

struct ToolCommand {
  const char* name;
  const char* usage;    // arguments, for the help text
  const char* summary;  // one line
  // Arguments after the subcommand's name; the exit code.
  int (*run)(const QStringList& args);
};

std::map<std::string, ToolCommand>& ToolCommands();

struct ToolCommandRegistration {
  explicit ToolCommandRegistration(const ToolCommand& command) {
    ToolCommands().emplace(command.name, command);
  }
};

// Prints a message to stderr and gives exit code 2 (bad input).
int ToolUsageError(const QString& message);

// "usage: roavix-tool NAME ARGS" of a registered command.
QString ToolUsage(const char* name);

// Why a file given on the command line cannot be read ("no such file",
// "permission denied", "a folder, not a file", "not a regular file", ...);
// empty for a regular file that can be opened.
QString UnreadableReason(const QString& path);
