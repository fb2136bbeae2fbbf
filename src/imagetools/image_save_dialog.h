#pragma once
// Saving a picture under a name the user chooses: the save dialog comes back
// for as long as the chosen name belongs to an existing file, and every way a
// save can end without a file is told to the user in one message.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "imagetools/image_file_writer.h"

class Dialogs;
class QWidget;

// The save dialog's filter and default extension for pictures.
extern const char kPictureFileFilter[];
extern const char kPictureDefaultSuffix[];

// Resource strings of the messages.
inline constexpr int kFileExistsString = 205;     // followed by " (path)"
inline constexpr int kNoPictureString = 227;      // nothing could be captured
inline constexpr int kUnknownFormatString = 240;  // followed by " (path)"
inline constexpr int kWriteFailedString = 241;    // followed by " (path)" and the reason

struct PictureSaveRequest {
  QString initialName;  // the name the dialog starts with
  // Asked after each answer of the dialog: false ends the save without a
  // word (the recording was closed meanwhile). None: always wanted.
  std::function<bool()> stillWanted;
  // Asked once a free name has been chosen: the picture to write, or
  // nothing to end the save without a word. A null picture is an empty
  // capture.
  std::function<std::optional<QImage>()> picture;
  // Runs between the write and the naming of the file (tests).
  std::function<void()> beforeNaming;
};

enum class PictureSaveOutcome {
  Cancelled,  // the user closed the dialog
  Abandoned,  // no longer wanted, or the picture callback gave nothing
  Written,
  Refused,    // a message said why nothing was written
};

struct PictureSaveResult {
  PictureSaveOutcome outcome = PictureSaveOutcome::Cancelled;
  QString path;  // the file written or refused
};

PictureSaveResult SavePictureAs(Dialogs& dialogs, std::uint16_t language, QWidget* owner,
                                const PictureSaveRequest& request);

// The message for a write that wrote nothing; empty for a written file.
QString PictureWriteMessage(const ImageWriteResult& result, const QString& path, std::uint16_t language);
