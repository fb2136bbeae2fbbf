#pragma once
// Taking the picture on screen out of the player: saving it as a JPEG, BMP or
// PNG file (never over an existing file), printing it, or handing it to the
// defog tool. Each pauses playback first. No widgets: the main view lends the
// player, its dialogs and the few things below.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/command_ids.h"

class Dialogs;
class IPlayer;
class QWidget;

// What the snapshot operations need of the main view beyond the player.
class ISnapshotHost {
 public:
  virtual ~ISnapshotHost() = default;
  // The view's pause: the player and the play/pause buttons together.
  virtual void Pause() = 0;
  // Leaves full screen when a channel is in it.
  virtual void LeaveFullScreen() = 0;
  // Prints the picture through the print dialog (owned by the view).
  virtual void PrintPicture(const QImage& picture) = 0;
  // Gives the picture to the defog dialog and shows it above everything.
  virtual void ShowDefog(const QImage& picture) = 0;
};

class SnapshotController {
 public:
  // owner: the window the dialogs belong to (may be null).
  SnapshotController(IPlayer& player, ISnapshotHost& host, Dialogs& dialogs, QWidget* owner,
                     std::uint16_t language);

  // The snapshot menu opens only while a recording is open.
  bool CanShowMenu() const;
  // Offers a command of the snapshot menu; true when it was one.
  bool OnCommand(int id);

  // Nothing when no recording is open.
  void SaveSnapshot();
  // Pauses in any case; prints when a recording is open.
  void PrintSnapshot();
  // String 227 when no recording is open; else leaves full screen, pauses and
  // shows the picture in the defog dialog.
  void OpenDefog();

  // Runs between a save's write and the naming of its file (tests).
  void SetBeforeNamingHook(std::function<void()> hook) { beforeNaming = std::move(hook); }

  // The name the save dialog suggests ("" none), asked at each save.
  void SetPictureName(std::function<QString()> name) { pictureName = std::move(name); }
  // The folder the save dialog starts in: where the last picture was saved;
  // the user's pictures folder while there is none or it is gone.
  void SetFolder(const QString& value) { folder = value; }
  QString StartFolder() const;
  // Called with the folder of each picture written.
  std::function<void(const QString&)> onSavedIn;

 private:
  // The picture on screen; null (and string 227 shown) when none was taken.
  QImage Capture();
  void ShowNoPicture();

  IPlayer& player;
  ISnapshotHost& host;
  Dialogs& dialogs;
  QWidget* const owner;
  const std::uint16_t language;
  std::function<void()> beforeNaming;
  std::function<QString()> pictureName;
  QString folder;
};

// "0101090000012_0m42s.jpg": the recording's name without its extension and
// the whole second played.
QString SnapshotFileName(const QString& recording, std::int64_t positionUs);
