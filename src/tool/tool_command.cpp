/*
 * Holds the table of subcommands and the shared answers to bad input: the message with exit code
 * 2, the usage line looked up in that table, and the reason a path cannot be read.
 */
#include "tool/tool_command.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

QString UnreadableReason(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // Not blocking: a named pipe given by mistake must not stall the check.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    switch (errno) {
      case ENOENT: return "no such file";
      case EACCES: return "permission denied";
      default: return QString::fromLocal8Bit(std::strerror(errno));
    }
  }
  // Opening a folder read-only succeeds, so the kind of file is asked of the open descriptor.
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (known && S_ISDIR(info.st_mode)) return "a folder, not a file";
  if (known && !S_ISREG(info.st_mode)) return "not a regular file";
  return {};
}
