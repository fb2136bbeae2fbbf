// The menu of a row of the list: play the recording, show its folder in the
// file manager, export its GPS track (GPX or CSV, written by roavix-tool's
// own track command), export the clip or the evidence bundle of its trip
// (view_clip.cpp), remove it from the list.
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QSaveFile>

#include "app/child_view.h"
#include "app/view/clip_strings.h"
#include "imagetools/image_save_dialog.h"
#include "platform/dialogs.h"
#include "platform/program_files.h"
#include "skin/local_strings.h"

namespace {

constexpr int kPlayString = 285, kShowFolderString = 286, kExportGpxString = 287, kExportCsvString = 288,
              kRemoveString = 289, kExportFailedString = 290;
constexpr int kToolTimeoutMs = 30000;

// The track of a recording in a format, from the companion tool; empty with
// the reason when it could not be made.
QByteArray ToolTrack(const QString& program, const QString& recording, const char* format, QString* error) {
  QProcess tool;
  // Arguments as a list: no shell sees the recording's name.
  // The key is an absolute path: never taken for an option.
  tool.start(program, {"track", recording, "--format", format});
  if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    *error = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    if (error->isEmpty()) *error = tool.errorString();
    tool.kill();
    return {};
  }
  return tool.readAllStandardOutput();
}

}  // namespace

void CChildView::RowContextMenu(int row, QPoint globalPos) {
  RowMenuAction action = RowMenuAction::None;
  if (runRowMenu) {
    action = runRowMenu(globalPos);
  } else {
    QMenu menu(this);
    const std::pair<int, RowMenuAction> items[] = {{kPlayString, RowMenuAction::Play},
                                                   {kShowFolderString, RowMenuAction::ShowFolder},
                                                   {kExportGpxString, RowMenuAction::ExportGpx},
                                                   {kExportCsvString, RowMenuAction::ExportCsv},
                                                   {kExportClipString, RowMenuAction::ExportClip},
                                                   {kExportBurnedString, RowMenuAction::ExportClipBurned},
                                                   {kBundleString, RowMenuAction::EvidenceBundle},
                                                   {kRemoveString, RowMenuAction::Remove}};
    for (const auto& [string, value] : items) {
      if (value == RowMenuAction::Remove || value == RowMenuAction::ExportClip) menu.addSeparator();
      menu.addAction(LoadLocalString(string, language))->setData(static_cast<int>(value));
    }
    if (const QAction* chosen = menu.exec(globalPos)) action = static_cast<RowMenuAction>(chosen->data().toInt());
  }
  RunRowAction(row, action);
}

void CChildView::RunRowAction(int row, RowMenuAction action) {
  RecordingList& rows = listPanel.Rows();
  if (row < 0 || row >= rows.RowCount()) return;
  const QString path = rows.RowKey(row);
  switch (action) {
    case RowMenuAction::None:
      return;
    case RowMenuAction::Play:
      playback->OpenRecording(row);
      return;
    case RowMenuAction::ShowFolder: {
      const QString folder = QFileInfo(path).absolutePath();
      if (openFolder) openFolder(folder);
      else QProcess::startDetached("xdg-open", {folder});
      return;
    }
    case RowMenuAction::ExportGpx:
    case RowMenuAction::ExportCsv: {
      const bool gpx = action == RowMenuAction::ExportGpx;
      const QString suggested = QDir(lastFolder.isEmpty() ? QFileInfo(path).absolutePath() : lastFolder)
                                    .filePath(QFileInfo(path).completeBaseName() + (gpx ? ".gpx" : ".csv"));
      const QString target = AppDialogs().SaveFile(gpx ? "GPX File (*.gpx)|*.gpx||" : "CSV File (*.csv)|*.csv||",
                                                   suggested, gpx ? "gpx" : "csv", this);
      if (target.isEmpty()) return;
      if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        AppDialogs().MessageBox(LoadLocalString(kFileExistsString, language) + " (" + target + ")",
                                MessageButtons::Ok, this);
        return;
      }
      QString error;
      const QByteArray track =
          ToolTrack(trackTool.isEmpty() ? BesideProgram("roavix-tool") : trackTool, path, gpx ? "gpx" : "csv", &error);
      QSaveFile file(target);
      if (error.isEmpty() && !(file.open(QIODevice::WriteOnly) && file.write(track) == track.size() && file.commit()))
        error = file.errorString();
      if (!error.isEmpty())
        AppDialogs().MessageBox(LoadLocalString(kExportFailedString, language) + "\n" + error, MessageButtons::Ok,
                                this);
      return;
    }
    case RowMenuAction::ExportClip:
    case RowMenuAction::ExportClipBurned:
      ExportClip(row, action == RowMenuAction::ExportClipBurned);
      return;
    case RowMenuAction::EvidenceBundle:
      MakeEvidenceBundle(row);
      return;
    case RowMenuAction::Remove:
      for (int r = 0; r < rows.RowCount(); ++r) rows.SetRowSelected(r, r == row);
      rows.SetSelectionMark(row);
      listing.DeleteSelected();
      return;
  }
}
