#include "imagetools/image_save_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "skin/local_strings.h"

const char kPictureFileFilter[] = "JPEG File (*.jpg)|*.jpg|Bitmap File (*.bmp)|*.bmp|PNG File (*.png)|*.png||";
const char kPictureDefaultSuffix[] = "jpg";

namespace {

QString WithPath(int string, const QString& path, std::uint16_t language) {
  return LoadLocalString(string, language) + QString(" (%1)").arg(QDir::toNativeSeparators(path));
}

// A name typed without an extension is a JPEG file (the dialog usually has
// added it already).
QString WithDefaultSuffix(const QString& path) {
  // "photo." also has an empty suffix; its dot is reused, giving "photo.jpg".
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return (path.endsWith('.') ? path : path + '.') + kPictureDefaultSuffix;
}

}  // namespace

QString PictureWriteMessage(const ImageWriteResult& result, const QString& path, std::uint16_t language) {
  switch (result.status) {
    case ImageWriteStatus::Written:
      return {};
    case ImageWriteStatus::EmptyPicture:
      return LoadLocalString(kNoPictureString, language);
    case ImageWriteStatus::UnknownFormat:
      return WithPath(kUnknownFormatString, path, language);
    case ImageWriteStatus::Exists:
      return WithPath(kFileExistsString, path, language);
    case ImageWriteStatus::Failed:
      break;
  }
  QString text = WithPath(kWriteFailedString, path, language);
  if (!result.detail.isEmpty()) text += "\n" + result.detail;
  return text;
}

PictureSaveResult SavePictureAs(Dialogs& dialogs, std::uint16_t language, QWidget* owner,
                                const PictureSaveRequest& request) {
  std::optional<QImage> picture;
  QString initialName = request.initialName;
  for (;;) {
    QString path = dialogs.SaveFile(kPictureFileFilter, initialName, kPictureDefaultSuffix, owner);
    if (path.isEmpty()) return {PictureSaveOutcome::Cancelled, {}};
    path = WithDefaultSuffix(path);
    if (request.stillWanted && !request.stillWanted()) return {PictureSaveOutcome::Abandoned, path};
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
      dialogs.MessageBox(WithPath(kFileExistsString, path, language), MessageButtons::Ok, owner);
      // A fresh dialog at the refused name: its folder and its type stay.
      initialName = path;
      continue;
    }
    if (!picture) {
      picture = request.picture ? request.picture() : std::nullopt;
      if (!picture) return {PictureSaveOutcome::Abandoned, path};
    }
    const ImageWriteResult written = WriteNewImageFile(*picture, path, request.beforeNaming);
    if (written.Ok()) return {PictureSaveOutcome::Written, path};
    dialogs.MessageBox(PictureWriteMessage(written, path, language), MessageButtons::Ok, owner);
    // A name taken while the picture was written is asked for again, as one
    // that was taken before.
    initialName = path;
    if (written.status != ImageWriteStatus::Exists) return {PictureSaveOutcome::Refused, path};
  }
}
