#include "app/snapshot/snapshot_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/playback/player.h"
#include "imagetools/image_save_dialog.h"
#include "platform/dialogs.h"
#include "skin/local_strings.h"

SnapshotController::SnapshotController(IPlayer& player, ISnapshotHost& host, Dialogs& dialogs, QWidget* owner,
                                       std::uint16_t language)
    : player(player), host(host), dialogs(dialogs), owner(owner), language(language) {}

bool SnapshotController::CanShowMenu() const { return player.IsOpen(); }

// False tells the caller that the command is not one of these two.
bool SnapshotController::OnCommand(int id) {
  if (id == ID_SAVE_SNAPSHOT) {
    SaveSnapshot();
    return true;
  }
  if (id == ID_PRINT_SNAPSHOT) {
    PrintSnapshot();
    return true;
  }
  return false;
}

void SnapshotController::ShowNoPicture() {
  dialogs.MessageBox(LoadLocalString(kNoPictureString, language), MessageButtons::Ok, owner);
}

// An empty image means the user has already been told, so callers simply stop.
QImage SnapshotController::Capture() {
  QImage picture;
  if (player.CapturePicture(&picture) != 0 || picture.isNull()) {
    // The renderer is being rebuilt, or nothing has been shown yet.
    ShowNoPicture();
    return {};
  }
  return picture;
}

void SnapshotController::SaveSnapshot() {
  if (!player.IsOpen()) return;
  host.Pause();
  PictureSaveRequest request;
  request.stillWanted = [this] { return player.IsOpen(); };  // closed while the dialog was up
  request.picture = [this]() -> std::optional<QImage> {
    if (!player.IsOpen()) return std::nullopt;
    QImage picture;
    player.CapturePicture(&picture);
    return picture;  // a null picture is refused with string 227
  };
  request.beforeNaming = beforeNaming;
  const QString name = pictureName ? pictureName() : QString();
  request.initialName = QDir(StartFolder()).filePath(name.isEmpty() ? QString() : name);
  if (name.isEmpty() && !request.initialName.endsWith('/')) request.initialName += '/';
  const PictureSaveResult saved = SavePictureAs(dialogs, language, owner, request);
  if (saved.outcome != PictureSaveOutcome::Written) return;
  folder = QFileInfo(saved.path).absolutePath();
  if (onSavedIn) onSavedIn(folder);
}

QString SnapshotController::StartFolder() const {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

QString SnapshotFileName(const QString& recording, std::int64_t positionUs) {
  const QString base = QFileInfo(recording).completeBaseName();
  if (base.isEmpty()) return {};
  const std::int64_t seconds = positionUs > 0 ? positionUs / 1000000 : 0;
  return QString("%1_%2m%3s.jpg").arg(base).arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

void SnapshotController::PrintSnapshot() {
  host.Pause();
  if (!player.IsOpen()) return;
  const QImage picture = Capture();
  if (!picture.isNull()) host.PrintPicture(picture);
}

void SnapshotController::OpenDefog() {
  if (!player.IsOpen()) {
    ShowNoPicture();
    return;
  }
  // Full screen is left before anything is shown, be it the defog dialog or the message from
  // Capture.
  host.LeaveFullScreen();
  host.Pause();
  const QImage picture = Capture();
  if (!picture.isNull()) host.ShowDefog(picture);
}
