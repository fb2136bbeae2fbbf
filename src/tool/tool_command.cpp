#include "tool/tool_command.h"

#include <cstdio>

#include "platform/regular_file.h"

std::map<std::string, ToolCommand>& ToolCommands() {
  // Built on first use, so static registrations in other files find the map ready whatever order
  // they are constructed in.
  static std::map<std::string, ToolCommand> commands;
  return commands;
}

int ToolUsageError(const QString& message) {
  std::fprintf(stderr, "roavix-tool: %s\n", message.toLocal8Bit().constData());
  return 2;
}

QString ToolUsage(const char* name) {
  const auto it = ToolCommands().find(name);
  if (it == ToolCommands().end()) return QString("usage: roavix-tool %1").arg(name);
  return QString("usage: roavix-tool %1 %2").arg(it->second.name, it->second.usage);
}

QString UnreadableReason(const QString& path) { return RegularFile::Open(path).Error(); }
