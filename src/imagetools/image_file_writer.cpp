#include "imagetools/image_file_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr int kTemporaryNameAttempts = 64;
// Of the target's name in the temporary name: room is left for the rest
// within the 255 bytes a name may have.
constexpr int kTemporaryStemLength = 120;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

ImageWriteResult Failure(int error) { return {ImageWriteStatus::Failed, SystemReason(error)}; }

bool PathExists(const QByteArray& path) {
  struct stat info;
  return ::lstat(path.constData(), &info) == 0;
}

// A new file created exclusively; -1 with errno set when none could be made.
int CreateExclusive(const QByteArray& path) {
  return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The picture encoded in memory, so that the disk's own reason is known
// when writing it fails.
std::optional<QByteArray> Encode(const QImage& picture, const QByteArray& format, QString& reason) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(picture)) {
    reason = writer.errorString();
    return std::nullopt;
  }
  return bytes;
}

// Writes the bytes into the open descriptor and flushes them to the disk.
ImageWriteResult WriteInto(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    data += written;
    left -= written;
  }
  if (::fsync(fd) != 0) return Failure(errno);
  return {ImageWriteStatus::Written, {}};
}

// Where the folder can neither link nor rename without replacing: the
// target itself, created exclusively, written in place.
ImageWriteResult WriteTargetDirectly(const QByteArray& bytes, const QByteArray& target) {
  const int fd = CreateExclusive(target);
  if (fd < 0) return errno == EEXIST ? ImageWriteResult{ImageWriteStatus::Exists, {}} : Failure(errno);
  ImageWriteResult result = WriteInto(fd, bytes);
  if (::close(fd) != 0 && result.Ok()) result = Failure(errno);
  if (!result.Ok()) ::unlink(target.constData());
  return result;
}

// Gives the written file the target name if that name is still free.
// Folders without hard links (memory cards) take a rename that refuses to
// replace; folders with neither take the direct write.
ImageWriteResult Name(const QByteArray& temporary, const QByteArray& target, bool& direct) {
  direct = false;
  if (::link(temporary.constData(), target.constData()) == 0) {
    ::unlink(temporary.constData());
    return {ImageWriteStatus::Written, {}};
  }
  int error = errno;
  if (error != EEXIST && (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS)) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
      return {ImageWriteStatus::Written, {}};
    error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) direct = true;
  }
  ::unlink(temporary.constData());
  if (direct) return {};
  if (error == EEXIST) return {ImageWriteStatus::Exists, {}};
  return Failure(error);
}

}  // namespace

QByteArray ImageFormatForPath(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toUtf8();
  if (suffix.isEmpty()) return {};
  for (const QByteArray& format : QImageWriter::supportedImageFormats())
    if (format.toLower() == suffix) return format;
  return {};
}

ImageWriteResult WriteNewImageFile(const QImage& picture, const QString& path,
                                   const std::function<void()>& beforeNaming) {
  if (picture.isNull()) return {ImageWriteStatus::EmptyPicture, {}};
  const QByteArray format = ImageFormatForPath(path);
  if (format.isEmpty()) return {ImageWriteStatus::UnknownFormat, {}};
  const QFileInfo info(path);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  if (PathExists(target)) return {ImageWriteStatus::Exists, {}};
  QString reason;
  const std::optional<QByteArray> bytes = Encode(picture, format, reason);
  if (!bytes) return {ImageWriteStatus::Failed, reason};

  // A hidden name of our own beside the target, so that naming it is one
  // step inside one folder.
  const QString stem = info.absolutePath() + "/." + info.fileName().left(kTemporaryStemLength) + ".";
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate(), 36) + ".part");
    fd = CreateExclusive(temporary);
    if (fd < 0 && errno != EEXIST) return Failure(errno);
  }
  if (fd < 0) return Failure(EEXIST);

  ImageWriteResult written = WriteInto(fd, *bytes);
  if (::close(fd) != 0 && written.Ok()) written = Failure(errno);
  if (!written.Ok()) {
    ::unlink(temporary.constData());
    return written;
  }
  if (beforeNaming) beforeNaming();
  bool direct = false;
  ImageWriteResult named = Name(temporary, target, direct);
  if (direct) return WriteTargetDirectly(*bytes, target);
  return named;
}
