// The clip and the evidence bundle in the real view with the real engine, on
// a trip card from the camera writer: the i and o keys mark the clip across
// the trip's recordings and the slider shows the marks of the recording on
// screen; the row menu's export and bundle run the companion tool under a
// progress dialog, and a cancelled one leaves nothing behind.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "app/child_view.h"
#include "app/export/clip_controls.h"
#include "app/export/tool_job.h"
#include "app/main_frame.h"
#include "app/view/view_playback.h"
#include "platform/app_settings.h"
#include "platform/scripted_dialogs.h"
#include "recordings/recording_file.h"
#include "skin/local_strings.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"
#include "support/trip_card.h"

namespace {

class ClipExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
    card = new QTemporaryDir;
    const QString error = WriteTripCard(card->path());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
  static void TearDownTestSuite() { delete card; }

  void SetUp() override {
    SetUserSettingsFolder(config.path());
    ASSERT_TRUE(frame.Create());
    view = frame.View();
    playback = std::make_unique<ViewPlayback>(*view);
    view->SetPlayback(playback.get());
    view->trackTool = TestBinFile("roavix-tool");
    frame.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    playback->Shutdown();
    view->SetPlayback(nullptr);
    playback.reset();
    SetUserSettingsFolder({});
  }
  static bool Until(const std::function<bool()>& pred, int timeoutMs = 20000) {
    return RunEventsUntil(pred, timeoutMs);
  }
  // Plays a row and pauses it past its first second: a position that stays.
  void PausedIn(int row) {
    ASSERT_EQ(view->ListPanel().Rows().RowCount(), 6);
    playback->Controller().OpenRecording(row);
    ASSERT_TRUE(Until([&] { return playback->PositionUs() > 1000000; }));
    playback->Controller().Pause();
    ASSERT_TRUE(Until([&] {
      const std::int64_t a = playback->PositionUs();
      Until([] { return false; }, 100);
      return a == playback->PositionUs();
    }));
  }
  void Key(Qt::Key k) { QTest::keyClick(frame.windowHandle(), k); }
  QString Key(int row) { return view->ListPanel().Rows().RowKey(row); }
  // Runs the row menu's action on a row.
  void RowMenu(int row, CChildView::RowMenuAction action) {
    view->runRowMenu = [action](QPoint) { return action; };
    view->ListPanel().List().customContextMenuRequested(
        view->ListPanel().List().visualItemRect(view->ListPanel().List().topLevelItem(row)).center());
  }
  static QStringList Left(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  static QTemporaryDir* card;
  QTemporaryDir config;
  ScriptedDialogs dialogs;
  CMainFrame frame;
  CChildView* view = nullptr;
  std::unique_ptr<ViewPlayback> playback;
};
QTemporaryDir* ClipExportTest::card = nullptr;

TEST_F(ClipExportTest, TheKeysMarkTheClipAcrossTheTripAndTheSliderShowsTheMarks) {
  view->AddPaths({card->path()});
  PausedIn(0);
  const std::int64_t in = playback->PositionUs();
  Key(Qt::Key_I);
  EXPECT_EQ(view->Marks().in.key, Key(0));
  EXPECT_EQ(view->Marks().in.positionUs, in);
  EXPECT_FALSE(view->Marks().out.IsSet());
  // The slider covers the trip of the three 5.005 s recordings.
  const double trip = 3 * 5.005e6;
  EXPECT_NEAR(view->ClipStrip()->In(), in / trip, 2e-3);
  EXPECT_LT(view->ClipStrip()->Out(), 0);
  EXPECT_TRUE(view->ClipStrip()->isVisible());

  PausedIn(2);
  const std::int64_t out = playback->PositionUs();
  Key(Qt::Key_O);
  EXPECT_EQ(view->Marks().out.key, Key(2));
  // On screen the third recording: both marks lie along the trip's slider.
  EXPECT_NEAR(view->ClipStrip()->In(), in / trip, 2e-3);
  EXPECT_NEAR(view->ClipStrip()->Out(), (2 * 5.005e6 + out) / trip, 2e-3);
  QMenu* menu = view->BuildClipMenu();
  EXPECT_EQ(menu->actions().first()->text(), QString("In %1  Out %2").arg(MarkTimeText(in), MarkTimeText(out)));
  delete menu;

  // An export of the marks: the three recordings, from the in mark to two
  // recordings and the out mark on.
  QTemporaryDir target;
  std::vector<QStringList> runs;
  view->onToolJob = [&](ToolJob& job) { runs.push_back(job.Arguments()); };
  dialogs.Answer(target.filePath("clip.mp4"));
  view->ExportClip(-1, false);
  ASSERT_EQ(runs.size(), 1u);
  const QStringList& args = runs.back();
  ASSERT_EQ(args.size(), 9) << args.join(' ').toStdString();
  EXPECT_EQ(args.mid(1, 3), (QStringList{Key(0), Key(1), Key(2)}));
  EXPECT_NEAR(args[5].toDouble(), in / 1e6, 1e-3);
  EXPECT_NEAR(args[7].toDouble(), 2 * 5.005 + out / 1e6, 1e-3);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(target.filePath("clip.mp4")).size() > 0);
  // Burned in and defogged: the strength goes to the tool (cancelled at once:
  // the arguments are what is looked at).
  view->onToolJob = [&](ToolJob& job) {
    runs.push_back(job.Arguments());
    job.Cancel();
  };
  dialogs.Answer(target.filePath("defogged.mp4"));
  view->ExportClip(-1, true, 8);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs.back().mid(8, 3), (QStringList{"--burn", "--defog", "8"}));
  EXPECT_FALSE(QFileInfo::exists(target.filePath("defogged.mp4")));
  // Without a strength chosen in the defog tool its menu entry is off.
  QMenu* clipMenu = view->BuildClipMenu();
  const QList<QAction*> entries = clipMenu->actions();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](QAction* a) {
    return a->text() == LoadLocalString(342, kLangEnglish).arg(0) && !a->isEnabled();
  }));
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](QAction* a) {
    return a->text() == LoadLocalString(343, kLangEnglish) && a->isEnabled();
  }));
  delete clipMenu;

  // The evidence bundle of the marked clip: the marked recordings cut at the
  // marks, the clip in place of them.
  view->onToolJob = [&](ToolJob& job) { runs.push_back(job.Arguments()); };
  dialogs.Answer(target.filePath("evidence"));
  view->MakeEvidenceBundle(-1, true);
  ASSERT_EQ(runs.size(), 3u);
  ASSERT_EQ(runs.back().size(), 8) << runs.back().join(' ').toStdString();
  EXPECT_EQ(runs.back().mid(0, 5), (QStringList{"bundle", Key(0), Key(1), Key(2), "--clip"}));
  EXPECT_EQ(runs.back().mid(5, 2), runs[0].mid(5, 1) + runs[0].mid(7, 1));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(target.filePath("evidence/clip/clip.mp4")).size() > 0);
  EXPECT_FALSE(QFileInfo::exists(target.filePath("evidence/recordings")));

  // The out mark before the in mark makes no clip: the user is told.
  PausedIn(0);
  playback->Controller().SeekToStart();
  Until([&] { return playback->PositionUs() < in; });
  Key(Qt::Key_O);
  dialogs.Answer(target.filePath("none.mp4"));
  view->ExportClip(-1, false);
  EXPECT_EQ(dialogs.MessageTexts().value(0), LoadLocalString(338, kLangEnglish));
  EXPECT_FALSE(QFileInfo::exists(target.filePath("none.mp4")));
  view->ClearClipMarks();
  EXPECT_FALSE(view->ClipStrip()->isVisible());
}

TEST_F(ClipExportTest, TheRowMenuExportsAClipAndACancelLeavesNothing) {
  view->AddPaths({card->path()});
  using Action = CChildView::RowMenuAction;
  QTemporaryDir target;
  // Without marks: the row's whole recording, as recorded.
  dialogs.Answer(target.filePath("whole.mp4"));
  RowMenu(1, Action::ExportClip);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  ASSERT_EQ(Left(target.path()), (QStringList{"whole.gpx", "whole.mp4"}));
  const ProcessRun decode = RunProgram("ffmpeg", {"-v", "error", "-i", target.filePath("whole.mp4"), "-f", "null", "-"});
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.err, QByteArray());

  // Cancelled as soon as it runs and at its first progress line: nothing
  // under the clip's name, no temporary file beside it.
  int cancelled = 0;
  for (bool atStart : {true, false}) {
    QTemporaryDir work;
    view->onToolJob = [&](ToolJob& job) {
      if (atStart) job.Cancel();
      else QObject::connect(&job, &ToolJob::progressed, &job, &ToolJob::Cancel);
    };
    dialogs.Answer(work.filePath("clip.mp4"));
    RowMenu(0, Action::ExportClip);
    const QStringList left = Left(work.path());
    if (!left.isEmpty()) {
      EXPECT_EQ(left, (QStringList{"clip.gpx", "clip.mp4"}));  // it finished first
    }
    cancelled += left.isEmpty();
  }
  EXPECT_GT(cancelled, 0);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();

  // With the overlay burned in, cancelled part of the way: the dialog's bar
  // followed the tool's progress line, and nothing is left.
  {
    QTemporaryDir work;
    int shown = -1;
    view->onToolJob = [&](ToolJob& job) {
      QObject::connect(&job, &ToolJob::progressed, &job, [&](int percent) {
        if (auto* bar = view->findChild<QProgressDialog*>("ToolProgress")) shown = bar->value();
        if (percent >= 20) job.Cancel();
      });
    };
    dialogs.Answer(work.filePath("burned.mp4"));
    RowMenu(0, Action::ExportClipBurned);
    EXPECT_GE(shown, 20);
    EXPECT_EQ(Left(work.path()), QStringList());
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  }

  // A tool that refuses: its own message in the box, nothing written.
  view->onToolJob = nullptr;
  dialogs.Answer(target.filePath("whole.mp4"));
  RowMenu(1, Action::ExportClip);
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].startsWith(LoadLocalString(336, kLangEnglish) + "\nroavix-tool: "))
      << dialogs.MessageTexts()[0].toStdString();
  EXPECT_EQ(Left(target.path()), (QStringList{"whole.gpx", "whole.mp4"}));
}

TEST_F(ClipExportTest, TheRowMenuMakesTheTripsEvidenceBundleAtTheSecondOnScreen) {
  view->AddPaths({card->path()});
  PausedIn(1);
  QTemporaryDir target;
  const QString bundle = target.filePath("evidence");
  std::vector<QStringList> runs;
  view->onToolJob = [&](ToolJob& job) { runs.push_back(job.Arguments()); };
  dialogs.Answer(bundle);
  RowMenu(0, CChildView::RowMenuAction::EvidenceBundle);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('\n').toStdString();
  ASSERT_EQ(runs.size(), 1u);
  // The trip's folder and the second on screen: 12:30:06 and a second on.
  EXPECT_EQ(runs[0].mid(0, 3), (QStringList{"bundle", "--trip", card->path()}));
  EXPECT_TRUE(runs[0][3].startsWith("2014-01-01T12:30:07")) << runs[0][3].toStdString();
  EXPECT_EQ(QDir(bundle + "/recordings").entryList(QDir::Files).size(), 3);
  EXPECT_TRUE(QFileInfo::exists(bundle + "/SHA256SUMS"));

  // An existing folder is refused before the tool runs.
  dialogs.Answer(bundle);
  RowMenu(0, CChildView::RowMenuAction::EvidenceBundle);
  EXPECT_EQ(runs.size(), 1u);
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].startsWith(LoadLocalString(341, kLangEnglish)));

  // Cancelled as it starts: no folder is left.
  view->onToolJob = [&](ToolJob& job) { job.Cancel(); };
  dialogs.Answer(target.filePath("stopped"));
  RowMenu(0, CChildView::RowMenuAction::EvidenceBundle);
  EXPECT_FALSE(QFileInfo::exists(target.filePath("stopped")));
  EXPECT_EQ(dialogs.MessageTexts().size(), 1);
}

}  // namespace
