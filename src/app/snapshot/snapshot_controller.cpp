/*
 * Takes the picture on screen from the player and hands it on for saving, printing or defogging.
 * Each of these pauses playback before it captures, so the picture does not run on meanwhile.
 * Printing and defogging capture at once; saving leaves it to a callback.
 */
#include "app/snapshot/snapshot_controller.h"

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
    // The result code can be ignored, because a failed capture leaves the picture null.
    player.CapturePicture(&picture);
    return picture;  // a null picture is refused with string 227
  };
  request.beforeNaming = beforeNaming;
  SavePictureAs(dialogs, language, owner, request);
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
