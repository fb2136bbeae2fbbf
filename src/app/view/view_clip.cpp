// The clip: its in and out marks (keys i and o, the clip menu beside the map
// button), shown on the progress slider, and what the companion tool makes
// of them: the clip as recorded or with the overlay burned in, and the
// evidence bundle of a trip at a chosen second or of the marked clip. The tool runs as a child
// process under a progress dialog with Cancel.
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "app/child_view.h"
#include "app/export/clip_controls.h"
#include "app/export/tool_progress.h"
#include "app/view/clip_strings.h"
#include "imagetools/defog_dlg.h"
#include "platform/dialogs.h"
#include "platform/program_files.h"
#include "skin/local_strings.h"

namespace {

constexpr int kMarkInString = 325, kMarkOutString = 326, kClearMarksString = 327, kMarksString = 332,
              kExportingString = 333, kBundlingString = 334, kExportFailedString = 336, kBundleFailedString = 337,
              kNoMarksString = 338, kBundleFolderString = 339, kFolderExistsString = 341,
              kExportDefoggedString = 342, kBundleClipString = 343;
// The whole of a recording whose length is not known: the tool ends the clip
// at the recording's end.
constexpr double kWholeRecordingSeconds = 24 * 3600;

QString Seconds(double s) { return QString::number(s, 'f', 3); }

}  // namespace

void CChildView::BuildClipControls() {
  clipControls = std::make_unique<ClipControls>(&labels[kLblBottomBar]);
  connect(&clipControls->Button(), &QToolButton::clicked, this, [this] {
    QToolButton& button = clipControls->Button();
    BuildClipMenu()->popup(button.mapToGlobal(QPoint(0, button.height())));
  });
  ShowClipMarks();
}

void CChildView::PlaceClipControls() {
  if (clipControls)
    clipControls->Place(buttons[kBtnMap].geometry(), labels[kLblSubPanel].geometry(),
                        sliders[kSliderProgress].geometry());
}

QToolButton* CChildView::ClipButton() const { return clipControls ? &clipControls->Button() : nullptr; }
ClipMarksStrip* CChildView::ClipStrip() const { return clipControls ? &clipControls->Strip() : nullptr; }

QString CChildView::ClipMarksText() const {
  auto text = [](const ClipMark& m) { return m.IsSet() ? MarkTimeText(m.positionUs) : QString("\u2013"); };
  return LoadLocalString(kMarksString, language).arg(text(clipMarks.in), text(clipMarks.out));
}

void CChildView::ShowClipMarks() {
  if (!clipControls) return;
  auto fraction = [&](const ClipMark& m) {
    return m.IsSet() ? playback->ProgressFractionOf(m.key, m.positionUs) : -1.0;
  };
  clipControls->Strip().SetMarks(fraction(clipMarks.in), fraction(clipMarks.out));
  clipControls->Button().setToolTip(ClipMarksText());
}

void CChildView::MarkClip(bool in) {
  const QString key = playback->CurrentKey();
  const std::int64_t at = playback->PositionUs();
  if (key.isEmpty() || at < 0) return;
  (in ? clipMarks.in : clipMarks.out) = {key, at};
  ShowClipMarks();
}

void CChildView::ClearClipMarks() {
  clipMarks.Clear();
  ShowClipMarks();
}

QMenu* CChildView::BuildClipMenu() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(ClipMarksText())->setEnabled(false);
  menu->addSeparator();
  const bool open = !playback->CurrentKey().isEmpty();
  menu->addAction(LoadLocalString(kMarkInString, language), this, [this] { MarkClip(true); })->setEnabled(open);
  menu->addAction(LoadLocalString(kMarkOutString, language), this, [this] { MarkClip(false); })->setEnabled(open);
  menu->addAction(LoadLocalString(kClearMarksString, language), this, [this] { ClearClipMarks(); });
  menu->addSeparator();
  // Posted: the menu is gone before the dialogs open.
  auto later = [this](auto f) { return [this, f] { QMetaObject::invokeMethod(this, f, Qt::QueuedConnection); }; };
  menu->addAction(LoadLocalString(kExportClipString, language), this, later([this] { ExportClip(-1, false); }));
  menu->addAction(LoadLocalString(kExportBurnedString, language), this, later([this] { ExportClip(-1, true); }));
  // Defogged at the strength last chosen in the defog tool.
  const int strength = defogDialog ? defogDialog->Strength() : 0;
  menu->addAction(LoadLocalString(kExportDefoggedString, language).arg(strength), this,
                  later([this, strength] { ExportClip(-1, true, strength); }))
      ->setEnabled(strength > 0);
  menu->addAction(LoadLocalString(kBundleString, language), this, later([this] { MakeEvidenceBundle(-1); }))
      ->setEnabled(open);
  const bool marked = !ClipSpanOf(clipMarks, TripPartsOf(clipMarks.in.key)).files.isEmpty();
  menu->addAction(LoadLocalString(kBundleClipString, language), this, later([this] { MakeEvidenceBundle(-1, true); }))
      ->setEnabled(marked);
  return menu;
}

QString CChildView::ToolProgram() const { return trackTool.isEmpty() ? BesideProgram("roavix-tool") : trackTool; }

std::vector<ClipPart> CChildView::TripPartsOf(const QString& key) {
  SkinRecordingList& rows = listPanel.Rows();
  const int row = rows.FindRow(key);
  if (row < 0) return {};
  const ListTrip trip = listPanel.TripOfRow(row);
  std::vector<ClipPart> parts;
  for (std::size_t i = 0; i < trip.rows.size(); ++i)
    parts.push_back({rows.RowKey(trip.rows[i]), trip.recordings[i].path, trip.recordings[i].durationMs});
  return parts;
}

void CChildView::ExportClip(int row, bool burned, int defogStrength) {
  ClipSpan span;
  if (clipMarks.in.IsSet() || clipMarks.out.IsSet() || row < 0) {
    span = ClipSpanOf(clipMarks, TripPartsOf(clipMarks.in.key));
  } else {
    // A row's menu without marks: the row's whole recording.
    const QString key = listPanel.Rows().RowKey(row);
    for (const ClipPart& p : TripPartsOf(key))
      if (p.key == key)
        span = {{p.path}, 0, p.durationMs > 0 ? p.durationMs / 1000.0 : kWholeRecordingSeconds};
  }
  if (span.files.isEmpty()) {
    AppDialogs().MessageBox(LoadLocalString(kNoMarksString, language), MessageButtons::Ok, this);
    return;
  }
  const QFileInfo first(span.files.first());
  const QString suggested = QDir(lastFolder.isEmpty() ? first.absolutePath() : lastFolder)
                                .filePath(first.completeBaseName() + (burned ? "-overlay.mp4" : "-clip.mp4"));
  const QString target = AppDialogs().SaveFile("MP4 File (*.mp4)|*.mp4||", suggested, "mp4", this);
  if (target.isEmpty()) return;
  // The recordings' paths are absolute: none is taken for an option.
  QStringList args = QStringList{"export"} + span.files;
  args << "--from" << Seconds(span.fromSeconds) << "--to" << Seconds(span.toSeconds);
  if (burned) args << "--burn";
  if (burned && defogStrength > 0) args << "--defog" << QString::number(defogStrength);
  args << QFileInfo(target).absoluteFilePath();
  ToolJob job(ToolProgram(), args);
  // The tool writes the clip under a hidden name and gives it the target's
  // name only once whole: a cancelled or failed export leaves nothing.
  if (RunToolJobWithProgress(job, LoadLocalString(kExportingString, language), language, this, onToolJob) ==
      ToolJob::Outcome::Failed)
    AppDialogs().MessageBox(LoadLocalString(kExportFailedString, language) + "\n" + job.Message(), MessageButtons::Ok,
                            this);
}

void CChildView::MakeEvidenceBundle(int row, bool clip) {
  SkinRecordingList& rows = listPanel.Rows();
  // The clip's bundle: the recordings from the in mark's to the out mark's,
  // cut as the clip export cuts them; the sheet's moment is its start.
  const ClipSpan span = clip ? ClipSpanOf(clipMarks, TripPartsOf(clipMarks.in.key)) : ClipSpan();
  if (clip && span.files.isEmpty()) {
    AppDialogs().MessageBox(LoadLocalString(kNoMarksString, language), MessageButtons::Ok, this);
    return;
  }
  const QString key = clip ? clipMarks.in.key : row >= 0 ? rows.RowKey(row) : playback->CurrentKey();
  const int at = rows.FindRow(key);
  if (at < 0) return;
  const ListTrip trip = listPanel.TripOfRow(at);
  if (trip.rows.empty()) return;
  // The chosen second: the one on screen when the trip is playing, else the
  // in mark within the trip, else the start of the row's recording.
  QDateTime moment;
  auto startOf = [&](const QString& k) {
    for (std::size_t i = 0; i < trip.rows.size(); ++i)
      if (rows.RowKey(trip.rows[i]) == k) return trip.recordings[i].start;
    return QDateTime();
  };
  const QString current = playback->CurrentKey();
  if (startOf(current).isValid() && playback->PositionUs() >= 0)
    moment = startOf(current).addMSecs(playback->PositionUs() / 1000);
  else if (clipMarks.in.IsSet() && startOf(clipMarks.in.key).isValid())
    moment = startOf(clipMarks.in.key).addMSecs(clipMarks.in.positionUs / 1000);
  else
    moment = startOf(key);

  const QFileInfo recording(clip ? span.files.first() : rows.RowKey(trip.rows.front()));
  const QString suggested = QDir(lastFolder.isEmpty() ? recording.absolutePath() : lastFolder)
                                .filePath((clip ? "evidence-clip-" : "evidence-") + recording.completeBaseName());
  const QString chosen = AppDialogs().SaveFile(LoadLocalString(kBundleFolderString, language) + " (*)|*||",
                                               suggested, QString(), this);
  if (chosen.isEmpty()) return;
  const QString target = QFileInfo(chosen).absoluteFilePath();
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
    AppDialogs().MessageBox(LoadLocalString(kFolderExistsString, language) + " (" + target + ")", MessageButtons::Ok,
                            this);
    return;
  }
  QStringList args{"bundle"};
  if (clip) {
    args << span.files << "--clip" << Seconds(span.fromSeconds) << Seconds(span.toSeconds);
  } else if (trip.unfinished || !moment.isValid()) {
    args << recording.absoluteFilePath();
  } else {
    QStringList paths;
    for (const TripRecording& r : trip.recordings) paths << r.path;
    args << "--trip" << TripFolderOf(paths, DataDirStruct::kFolderDepth) << moment.toString("yyyy-MM-ddTHH:mm:ss.zzz") << "--gap"
         << QString::number(TripGapSetting());
  }
  args << target;
  ToolJob job(ToolProgram(), args);
  const ToolJob::Outcome outcome =
      RunToolJobWithProgress(job, LoadLocalString(kBundlingString, language), language, this, onToolJob);
  // A bundle stopped part of the way: the folder is the tool's own, made for
  // this bundle (it did not exist), and goes again.
  if (outcome == ToolJob::Outcome::Cancelled && QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
    QDir(target).removeRecursively();
  if (outcome == ToolJob::Outcome::Failed)
    AppDialogs().MessageBox(LoadLocalString(kBundleFailedString, language) + "\n" + job.Message(), MessageButtons::Ok,
                            this);
}
