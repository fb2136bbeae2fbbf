#include "app/playback/playback_host.h"

#include <QFileInfo>
#include <sys/statvfs.h>

#include "platform/native_path.h"

std::optional<std::uint64_t> DriveFreeSpace(const QString& path) {
  struct statvfs drive {};
  const QByteArray folder = NativePath(QFileInfo(path).absolutePath());
  if (::statvfs(folder.constData(), &drive) != 0) return std::nullopt;
  return std::uint64_t{drive.f_bavail} * drive.f_frsize;
}
