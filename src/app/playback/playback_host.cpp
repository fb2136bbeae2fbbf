#include "app/playback/playback_host.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/native_path.h"

std::optional<std::uint64_t> DriveFreeSpace(const QString& path) {
  struct statvfs drive {};
  const QByteArray folder = NativePath(QFileInfo(path).absolutePath());
  if (::statvfs(folder.constData(), &drive) != 0) return std::nullopt;
  return std::uint64_t{drive.f_bavail} * drive.f_frsize;
}

QString FolderWriteProblem(const QString& folder) {
  if (::access(NativePath(folder).constData(), W_OK) == 0) return {};
  return QString("%1 cannot be written to: %2").arg(DisplayPath(folder), QString::fromLocal8Bit(std::strerror(errno)));
}
