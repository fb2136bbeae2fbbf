// The real main view on the shipped skin, offscreen: creation, docking, the
// list panel and its keys, drops, the filter menu and header clicks, on the
// shared recording fixtures.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"
#include "recordings/recording_file.h"
#include "app/child_view.h"
#include "app/loading_msg_dlg.h"
#include "app/main_frame.h"
#include "app/view/view_ids.h"
#include "imagetools/defog_dlg.h"
#include "platform/message_ids.h"
#include "platform/scripted_dialogs.h"
#include "real_view_fixture.h"
#include "recordings/fixture_paths.h"
#include "skin/controls/control_factory.h"
#include "skin/local_strings.h"
#include "skin/skin_components.h"
#include "support/test_paths.h"

namespace {

// The fixtures the catalogue accepts (the unfinished ones sit in subfolders).
// The fixture folder's own four, and three in each of its two subfolders.
constexpr int kFixtureRecordings = 10;

class ChildViewTest : public RealViewTest {
 protected:
  void Drain() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  QStringList Keys() {
    QStringList out;
    RecordingList& rows = view->ListPanel().Rows();
    for (int r = 0; r < rows.RowCount(); ++r) out << RecordingFileName(rows.RowKey(r));
    return out;
  }
  // Straight to the widget's handler, as a drag session delivers it.
  static void Deliver(QObject& widget, QDropEvent& drop) { widget.event(&drop); }
  int OpenRequests() { return static_cast<SelectOnlyPlayback&>(view->Playback()).OpenRequests(); }
};

TEST_F(ChildViewTest, CreationBuildsEverythingAndDocksThePanels) {
  const QRect skin = ComponentRect(view->Resources(), skin_component::kFrame);
  ASSERT_FALSE(skin.isEmpty());
  EXPECT_EQ(frame.size(), skin.size());
  EXPECT_EQ(frame.minimumSize(), skin.size());
  EXPECT_EQ(view->KeepAspect(), 1);
  EXPECT_FALSE(view->LoadingDialog()->isVisible());
  EXPECT_FALSE(view->Button(kBtnShowList).isVisible());
  EXPECT_FALSE(view->Button(kBtnPause).isVisible());
  EXPECT_FALSE(view->ControlPanel().isVisible());
  ASSERT_NE(view->DefogDialog(), nullptr);
  EXPECT_FALSE(view->DefogDialog()->isVisible());
  EXPECT_EQ(view->Label(kLblSpeed).WindowText(), "    ---");
  EXPECT_EQ(view->Label(kLblRate).WindowText(), "1x");
  EXPECT_EQ(view->Button(kBtnClose).toolTip(), LoadLocalString(193, view->Language()));
  EXPECT_EQ(view->Slider(kSliderVolume).GetRangeMax(), 128);
  EXPECT_EQ(view->Slider(kSliderVolume).GetPos(), 50);
  EXPECT_EQ(view->Slider(kSliderRate).GetPos(), 3);

  // The picture window is the largest 16:9 rectangle of the video area.
  const QRect picture = view->VideoWindow0().geometry();
  const QRect area = view->VideoWindow1().geometry();
  EXPECT_TRUE(area.contains(picture)) << area.width() << "x" << area.height();
  EXPECT_NEAR(picture.width() * 9.0 / 16.0, picture.height(), 1.0) << picture.width() << "x" << picture.height();
  EXPECT_TRUE(picture.width() == area.width() || picture.height() == area.height());

  // Both panels hang under the frame: the list at its left end, the map at
  // its right end.
  const QRect f = frame.frameGeometry();
  const QRect list = view->ListPanel().frameGeometry();
  const QRect map = view->MapPanel().frameGeometry();
  EXPECT_TRUE(view->ListPanel().isVisible());
  EXPECT_TRUE(view->MapPanel().isVisible());
  EXPECT_EQ(list.topLeft(), QPoint(f.x(), f.y() + f.height()));
  EXPECT_EQ(map.y(), f.y() + f.height());
  EXPECT_EQ(map.x() + map.width(), f.x() + f.width());

  // Moving the frame takes the docked panels along.
  frame.move(frame.pos() + QPoint(100, 0));
  Drain();
  EXPECT_EQ(view->ListPanel().x(), frame.x());
  EXPECT_EQ(view->MapPanel().x() + view->MapPanel().width(), frame.x() + frame.width());
  // A wider frame keeps the map panel at its right end.
  frame.resize(frame.width() + 100, frame.height());
  Drain();
  EXPECT_EQ(view->MapPanel().x() + view->MapPanel().width(), frame.x() + frame.width());
  EXPECT_EQ(view->ListPanel().x(), frame.x());
}

TEST_F(ChildViewTest, TheFolderOnTheCommandLineIsListed) {
  view->AddPaths({RecordingFixture("")});
  EXPECT_EQ(Keys().size(), kFixtureRecordings);
  EXPECT_TRUE(Keys().contains("20140101_123300.avi"));
  // The first added row is asked for.
  EXPECT_EQ(OpenRequests(), 1);
  EXPECT_TRUE(view->ListPanel().Rows().IsRowSelected(0));
  // Its subfolders' recordings too, the same names side by side.
  EXPECT_EQ(Keys().count("0101123400012.mp4"), 2);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(ChildViewTest, ARowsMenuPlaysShowsItsFolderExportsItsTrackAndRemovesIt) {
  QTemporaryDir card;
  for (const char* name : {"0101123000012.mp4", "0101123100012.mp4"})
    ASSERT_TRUE(QFile::copy(RecordingFixture(name), card.filePath(name)));
  view->AddPaths({card.path()});
  RecordingList& rows = view->ListPanel().Rows();
  ASSERT_EQ(rows.RowCount(), 2);
  view->trackTool = TestBinFile("roavix-tool");
  QStringList opened;
  view->openFolder = [&](const QString& folder) { opened << folder; };
  using Action = CChildView::RowMenuAction;
  Action next = Action::None;
  int menus = 0;
  view->runRowMenu = [&](QPoint) {
    ++menus;
    return next;
  };
  // A right click on row 1, as the list gives it.
  auto rightClick = [&](int row, Action action) {
    next = action;
    CSkinListCtrl& list = view->ListPanel().List();
    const QPoint at = list.visualRect(list.model()->index(row, 2)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
  };
  const int requests = OpenRequests();
  rightClick(1, Action::Play);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(OpenRequests(), requests + 1);
  rightClick(1, Action::ShowFolder);
  EXPECT_EQ(opened, QStringList{card.path()});

  // The track through the tool's own track command, never over a file.
  QTemporaryDir out;
  dialogs.Answer(out.filePath("drive.gpx"));
  rightClick(1, Action::ExportGpx);
  ASSERT_FALSE(dialogs.Questions().empty());
  EXPECT_EQ(dialogs.Questions().back().initialName, card.filePath("0101123100012.gpx"));
  QFile gpx(out.filePath("drive.gpx"));
  ASSERT_TRUE(gpx.open(QIODevice::ReadOnly)) << dialogs.MessageTexts().join('|').toStdString();
  EXPECT_TRUE(gpx.readAll().contains("<trkpt"));
  dialogs.Answer(out.filePath("drive.gpx"));
  dialogs.Answer(IDOK);
  rightClick(1, Action::ExportCsv);
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts().first().startsWith(LoadLocalString(205, kLangEnglish)));
  dialogs.Answer(out.filePath("drive.csv"));
  rightClick(0, Action::ExportCsv);
  QFile csv(out.filePath("drive.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(csv.readLine().contains("speedKmh,speedMph"));

  // Remove: that row only leaves the list; the file stays.
  rows.SetRowSelected(0, true);
  rightClick(1, Action::Remove);
  ASSERT_EQ(rows.RowCount(), 1);
  EXPECT_TRUE(rows.RowKey(0).endsWith("0101123000012.mp4"));
  EXPECT_TRUE(QFile::exists(card.filePath("0101123100012.mp4")));
}

TEST_F(ChildViewTest, DropsOnThePictureAddInOrderAndSkipMissingPaths) {
  QTemporaryDir dir;
  const QString gone = dir.filePath("0101120000012.mp4");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(RecordingFixture("twins")), QUrl::fromLocalFile(gone),
                QUrl::fromLocalFile(RecordingFixture("0101123200012.mp4")),
                QUrl::fromLocalFile(RecordingFixture("0101123000012.mp4"))});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  Deliver(view->VideoWindow0(), drop);
  const QStringList keys = Keys();
  ASSERT_EQ(keys.size(), 5);
  EXPECT_EQ(keys.mid(3), QStringList({"0101123200012.mp4", "0101123000012.mp4"}));
  EXPECT_EQ(OpenRequests(), 1);
  // Dropping only listed files asks nothing (each is refused with a message).
  QMimeData again;
  again.setUrls({QUrl::fromLocalFile(RecordingFixture("0101123000012.mp4"))});
  QDropEvent second(QPointF(5, 5), Qt::CopyAction, &again, Qt::LeftButton, Qt::NoModifier);
  Deliver(view->ListPanel().Background(), second);
  EXPECT_EQ(Keys().size(), 5);
  EXPECT_EQ(OpenRequests(), 1);
  EXPECT_EQ(dialogs.MessageTexts().size(), 1u);
}

// A folder whose name is not UTF-8, dropped: its recording is listed and
// keeps the folder's bytes.
TEST_F(ChildViewTest, ADroppedFolderWhoseNameIsNotUtf8IsListed) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path()) + "/card-\xe9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray recording = folder + "/0101123000012.mp4";
  const QByteArray bytes = ReadAll(RecordingFixture("0101123000012.mp4"));
  const int fd = ::open(recording.constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
  ::close(fd);
  QMimeData data;
  data.setUrls({QUrl::fromEncoded("file://" + QFile::encodeName(dir.path()).toPercentEncoding("/") + "/card-%E9")});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  Deliver(view->VideoWindow0(), drop);
  ASSERT_EQ(Keys(), QStringList{"0101123000012.mp4"});
  EXPECT_EQ(NativePath(view->ListPanel().Rows().RowKey(0)), recording);
  // The row's tip shows the whole path, the byte as a replacement character.
  EXPECT_EQ(view->ListPanel().List().topLevelItem(0)->toolTip(3), DisplayPath(PathFromNative(recording)));
  EXPECT_TRUE(view->ListPanel().List().topLevelItem(0)->toolTip(3).contains(QChar(0xFFFD)));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(ChildViewTest, TheFilterMenuAndHeaderClicks) {
  view->AddPaths({RecordingFixture("")});
  std::vector<FilterMenuItem> shown;
  view->runFilterMenu = [&](QPoint, const std::vector<FilterMenuItem>& items) {
    shown = items;
    return int(ID_FILTER_NORMAL);
  };
  SendMessage(view->Handle(), WM_LIST_CONTEXT_MENU, 0, 0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].ticked);
  EXPECT_EQ(view->Listing().Filter(), FlagNormal);
  SendMessage(view->Handle(), WM_LIST_CONTEXT_MENU, 0, 0);
  EXPECT_TRUE(shown[1].ticked);
  EXPECT_FALSE(shown[0].ticked);

  // The date column toggles the recording time order, the name column
  // orders by name.
  const QStringList before = Keys();
  SendMessage(view->Handle(), WM_LIST_HEADER_CLICK, 0, 150);
  QStringList reversed = before;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(Keys(), reversed);
  SendMessage(view->Handle(), WM_LIST_HEADER_CLICK, 0, 150);
  EXPECT_EQ(Keys(), before);
  SendMessage(view->Handle(), WM_LIST_HEADER_CLICK, 0, 300);
  QStringList byName = before;
  std::sort(byName.begin(), byName.end(), std::greater<>());
  EXPECT_EQ(Keys(), byName);
}

TEST_F(ChildViewTest, EnterAndEscapeInTheListNeitherCloseNorOpen) {
  view->AddPaths({RecordingFixture("")});
  const int opened = OpenRequests();
  CSkinListCtrl& list = view->ListPanel().List();
  list.setFocus();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(&list, key);
  Drain();
  EXPECT_TRUE(view->ListPanel().isVisible());
  EXPECT_EQ(OpenRequests(), opened);
  // Delete removes the selected row, once.
  const int rows = list.RowCount();
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.RowCount(), rows - 1);
}

// Counts what reaches playback; opening only selects, as the default does.
struct CountingPlayback : SelectOnlyPlayback {
  using SelectOnlyPlayback::SelectOnlyPlayback;
  void TogglePlay() override { ++toggles; }
  int toggles = 0;
};

TEST_F(ChildViewTest, SpaceReleasedInTheListTogglesPlayOnceAndSelectsNothing) {
  view->AddPaths({RecordingFixture("")});
  CountingPlayback counting(view->ListPanel().Rows());
  view->SetPlayback(&counting);
  CSkinListCtrl& list = view->ListPanel().List();
  const int selectedBefore = list.NextSelectedRow();
  QTest::keyPress(&list, Qt::Key_Space);
  EXPECT_EQ(counting.toggles, 0);
  QTest::keyRelease(&list, Qt::Key_Space);
  EXPECT_EQ(counting.toggles, 1);
  EXPECT_EQ(list.NextSelectedRow(), selectedBefore);
  view->SetPlayback(nullptr);
}

// Names each transport call that reaches playback.
struct TransportPlayback : SelectOnlyPlayback {
  using SelectOnlyPlayback::SelectOnlyPlayback;
  void Play() override { calls << "Play"; }
  void Pause() override { calls << "Pause"; }
  void StopPlayback() override { calls << "Stop"; }
  void StepFrame() override { calls << "Step"; }
  void PlayPrevious() override { calls << "Previous"; }
  void PlayNext() override { calls << "Next"; }
  QStringList calls;
};

TEST_F(ChildViewTest, TheControlPanelsButtonsReachPlaybackAsTheBarsDo) {
  TransportPlayback transport(view->ListPanel().Rows());
  view->SetPlayback(&transport);
  const struct {
    int bar, panel;
    const char* call;
  } cases[] = {
      {ID_PREVIOUS, ID_PANEL_PREVIOUS, "Previous"}, {ID_PLAY, ID_PANEL_PLAY, "Play"},
      {ID_PAUSE, ID_PANEL_PAUSE, "Pause"},          {ID_STOP, ID_PANEL_STOP, "Stop"},
      {ID_STEP, ID_PANEL_STEP, "Step"},             {ID_NEXT, ID_PANEL_NEXT, "Next"},
  };
  for (const auto& c : cases) {
    transport.calls.clear();
    EXPECT_TRUE(view->OnCommand(c.bar));
    EXPECT_TRUE(view->OnCommand(c.panel));
    EXPECT_EQ(transport.calls.join(' ').toStdString(), std::string(c.call) + " " + c.call) << c.panel;
  }
  view->SetPlayback(nullptr);
}

TEST_F(ChildViewTest, TheCloseButtonHidesTheListAndTheShowListButtonBringsItBack) {
  SendMessage(view->ListPanel().Handle(), WM_COMMAND, ID_LIST_CLOSE);
  EXPECT_FALSE(view->ListPanel().isVisible());
  EXPECT_TRUE(view->Button(kBtnShowList).isVisible());
  EXPECT_TRUE(view->OnCommand(ID_SHOW_LIST));
  EXPECT_TRUE(view->Timers().IsRunning(TIMER_SHOW_LIST));
  for (int i = 0; i < 10 && view->Timers().IsRunning(TIMER_SHOW_LIST); ++i) QTest::qWait(10);
  EXPECT_TRUE(view->ListPanel().isVisible());
  EXPECT_FALSE(view->Button(kBtnShowList).isVisible());
  EXPECT_EQ(view->ListPanel().y(), frame.frameGeometry().y() + frame.height());
  // The map button hides and shows the map panel.
  view->OnCommand(ID_MAP);
  EXPECT_FALSE(view->MapPanel().isVisible());
  view->OnCommand(ID_MAP);
  for (int i = 0; i < 10 && view->Timers().IsRunning(TIMER_SHOW_MAP); ++i) QTest::qWait(10);
  EXPECT_TRUE(view->MapPanel().isVisible());
}

TEST_F(ChildViewTest, ADraggedPanelSnapsToTheFramesBottomOrUndocks) {
  PlaylistDlg& panel = view->ListPanel();
  const QRect f = frame.frameGeometry();
  const int bottom = f.y() + f.height();
  panel.BeginDrag();
  panel.move(f.x() + 300, bottom + 7);
  Drain();
  EXPECT_EQ(panel.y(), bottom) << "7 below: onto the edge";
  EXPECT_TRUE(panel.Docked());
  panel.move(f.x() + 300, bottom + 11);
  Drain();
  EXPECT_EQ(panel.y(), bottom + 11) << "11 below: stays";
  EXPECT_FALSE(panel.Docked());
  panel.EndDrag();
  // Undocked, the panel stays put when the frame moves away.
  frame.move(frame.pos() + QPoint(0, -40));
  Drain();
  EXPECT_EQ(panel.y(), bottom + 11);
}

TEST_F(ChildViewTest, ABorderDragResizesTheFrameWithinTheSkinsRules) {
  const QRect start = frame.frameGeometry();
  const int right = start.x() + start.width();
  auto drag = [&](int edge, QPoint cursor) {
    // What a frame piece pressed on its edge sends for a move with the button
    // down and the release.
    QCursor::setPos(cursor);
    SendMessage(view->Handle(), WM_MOUSEMOVE, LabelMouseWParam(true, edge), 0);
    SendMessage(view->Handle(), WM_LBUTTONUP, LabelMouseWParam(false, edge), 0);
    Drain();
    return frame.frameGeometry();
  };
  QCursor::setPos(5, 5);
  if (QCursor::pos() != QPoint(5, 5)) GTEST_SKIP() << "this platform does not move the pointer";
  // The right border 300 pixels left of the skin width: the frame stays the
  // skin's width (plus at most 2 for an even picture) and keeps its left.
  QRect r = drag(HTRIGHT, QPoint(right - 300, start.y() + 100));
  EXPECT_EQ(r.x(), start.x());
  EXPECT_GE(r.width(), start.width());
  EXPECT_LE(r.width(), start.width() + 2);
  // Wider by 37: the video area ends a multiple of 4 wide, and the pieces follow.
  r = drag(HTRIGHT, QPoint(r.x() + r.width() + 37, start.y() + 100));
  const ViewSkinRects& skin = view->SkinRects();
  const int vw = r.width() - skin.leftBorder.width() - skin.rightBorder.width();
  EXPECT_EQ(vw % 2, 0);
  EXPECT_GE(r.width(), start.width() + 37);
  EXPECT_EQ(view->Label(kLblRightBorder).x() + view->Label(kLblRightBorder).width(), view->width());
  // The bottom edge up beyond the skin height: the top stays.
  r = drag(HTBOTTOM, QPoint(start.x() + 100, start.y() + 50));
  EXPECT_EQ(r.y(), start.y());
  EXPECT_GE(r.height(), start.height());
  EXPECT_LE(r.height(), start.height() + 1);
}

TEST_F(ChildViewTest, AMaximisedFrameIsNotLaidOut) {
  const QRect before = view->VideoWindow0().geometry();
  frame.setWindowState(Qt::WindowMaximized);
  view->resize(view->width() + 200, view->height() + 100);
  view->Layout();
  EXPECT_EQ(view->VideoWindow0().geometry(), before);
}

TEST_F(ChildViewTest, AListPanelMadeTallerGrowsItsList) {
  PlaylistDlg& panel = view->ListPanel();
  const ListPanelSkin& skin = panel.Skin();
  panel.resize(skin.panel.width(), skin.panel.height() + 100);
  Drain();
  EXPECT_EQ(panel.Bar().y() + panel.Bar().height(), panel.height());
  // The list is narrowed for its bars; its height grows by the same 100.
  const int listHeightAtSkin = [&] {
    panel.resize(skin.panel.size());
    return panel.List().height();
  }();
  panel.resize(skin.panel.width(), skin.panel.height() + 100);
  EXPECT_EQ(panel.List().height(), listHeightAtSkin + 100);
}

}  // namespace
