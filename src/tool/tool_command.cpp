#include "tool/tool_command.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::map<std::string, ToolCommand>& ToolCommands() {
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
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    switch (errno) {
      case ENOENT: return "no such file";
      case EACCES: return "permission denied";
      default: return QString::fromLocal8Bit(std::strerror(errno));
    }
  }
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  return folder ? QString("a folder, not a file") : QString();
}
