#pragma once
// Writing a picture to a new file, never over an existing one: the picture is
// written to a fresh file of its own in the target folder and only then given
// the chosen name, and only if that name is still free at that moment. A
// failed write removes what it started.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

enum class ImageWriteStatus {
  Written,
  EmptyPicture,   // a null picture: nothing to write
  UnknownFormat,  // no image writer claims the name's extension
  Exists,         // a file of that name exists (or appeared during the write)
  Failed,         // the folder or the disk refused; detail says why
};

struct ImageWriteResult {
  ImageWriteStatus status = ImageWriteStatus::Failed;
  QString detail;  // the system's reason for a failure, else empty
  bool Ok() const { return status == ImageWriteStatus::Written; }
};

// The image writer's format for the path's extension, compared without
// regard to case ("x.JPG" gives "jpg"); empty when no writer claims it.
QByteArray ImageFormatForPath(const QString& path);

// Writes the picture with the format of the path's extension and the
// writer's default settings. beforeNaming runs after the picture is on disk
// and before it takes its name (tests make the name appear there).
ImageWriteResult WriteNewImageFile(const QImage& picture, const QString& path,
                                   const std::function<void()>& beforeNaming = {});
