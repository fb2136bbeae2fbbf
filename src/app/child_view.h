#pragma once
// The main view: the one owner of every window and object of the user
// interface. It builds them in a fixed order, lays them out, and routes every
// command, message, timer and scroll notification (tables in
// view/view_tables.cpp) to the controller that handles it: the listing
// (filter, sort, add, delete), playback and the snapshot.
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "app/control_panel/playback_control_dialog.h"
#include "app/export/clip_marks.h"
#include "app/listing/recording_listing.h"
#include "app/video/movie_wnd_dlg.h"
#include "app/view/view_components.h"
#include "app/view/view_layout.h"
#include "app/view/view_routes.h"
#include "platform/message_widget.h"
#include "platform/window_timers.h"
#include "recordings/data_dir.h"
#include "recordings/list_panel/playlist_dlg.h"
#include "recordings/map/map_bg_dlg.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/res_storage.h"

class LoadingMsgDlg;
class DefogDlg;
class ClipControls;
class ClipMarksStrip;
class QMenu;
class QToolButton;
class ToolJob;

class CChildView : public MessageWidget, private IPlaylistOwner {
  Q_OBJECT
 public:
  explicit CChildView(QWidget* parent = nullptr);
  ~CChildView() override;

  // The view's creation steps; `screen` is the primary screen's size, at
  // whose bottom the full-screen control panel waits. False when the
  // resource archive cannot be read: the user has been told, nothing else is
  // built, and the program ends with exit code 0.
  bool Create(QSize screen);

  // Sends a progress text to the loading dialog, if it exists.
  void ShowLoadingText(const QString& text);

  // Offers a command; true when the view handled it.
  bool OnCommand(int id);

  // Adds files and folders as a drop would (the command line, a second
  // start): in order, paths that do not exist skipped, the first added row
  // opened.
  void AddPaths(const QStringList& paths);

  // Places every piece for the current size (not while maximised).
  void Layout();

  // Plug-in points of the controllers; the view keeps the defaults (rows
  // are selected, nothing plays) until then. Not owned.
  void SetPlayback(IViewPlayback* playback);
  void SetSnapshot(IViewSnapshot* snapshot);

  LoadingMsgDlg* LoadingDialog() const { return loadingDialog.get(); }
  ResStorage& Resources() { return resources; }
  DataDirStruct& Catalogue() { return catalogue; }
  RecordingListing& Listing() { return listing; }
  std::uint16_t Language() const { return language; }
  int KeepAspect() const { return keepAspect; }

  MovieWndDlg& VideoWindow0() { return video0; }
  MovieWndDlg& VideoWindow1() { return video1; }
  MapBGDlg& MapPanel() { return mapPanel; }
  PlaylistDlg& ListPanel() { return listPanel; }
  // Puts the frame and its panels whole on the screen the frame stands on
  // (screen_fit.h); keepPlace: the frame's place is the user's.
  void FitOnScreen(bool keepPlace);
  // The same for a panel shown again: the frame keeps its place as far as
  // it can, and a panel the user moved off the frame stays where it is
  // (only kept on the screen).
  void FitShownPanel();
  // Undocked panels in front of the frame (a window manager may leave a
  // frame shown later above them).
  void RaiseLoosePanels();
  PlaybackControlDialog& ControlPanel() { return controlPanel; }
  DefogDlg* DefogDialog() const { return defogDialog.get(); }
  CButtonEx& Button(ViewButton which) { return buttons[which]; }
  CSliderCtrlEx& Slider(ViewSlider which) { return sliders[which]; }
  CStaticEx& Label(ViewLabel which) { return labels[which]; }
  const ViewSkinRects& SkinRects() const { return skinRects; }
  const WindowTimers& Timers() const { return timers; }
  WindowTimers& Timers() { return timers; }

  // Handlers of the tables (view/view_tables.cpp).
  void OnClose();
  void OnMinimize();
  void OnShowList();
  void OnMap();
  void OnDefog();
  void OnSnapshotMenu();
  void OnOpenFolderDialog();
  void OnOpenFilesDialog();
  std::intptr_t OnOpenFolder(WParam, LParam);
  std::intptr_t OnAddFile(WParam, LParam);
  std::intptr_t OnListContextMenu(WParam, LParam);
  std::intptr_t OnListHeaderClick(WParam, LParam);
  std::intptr_t OnRenderReset(WParam, LParam);
  std::intptr_t OnPlaybackError(WParam, LParam);
  std::intptr_t OnSeekToPosition(WParam, LParam);
  std::intptr_t OnTogglePlay(WParam, LParam);
  std::intptr_t OnDropBegin(WParam, LParam);
  std::intptr_t OnDropItem(WParam, LParam);
  std::intptr_t OnDropEnd(WParam, LParam);
  std::intptr_t OnScroll(WParam, LParam);
  std::intptr_t OnFramePieceMouse(int id, WParam, LParam);
  void OnTimer(std::uint32_t id);

  IViewPlayback& Playback() { return *playback; }
  IViewSnapshot& Snapshot() { return *snapshot; }

  // A row's menu: play it, show its folder, export its track, remove it
  // from the list. The choice among RowMenuAction; tests replace the menu.
  enum class RowMenuAction {
    None,
    Play,
    ShowFolder,
    ExportGpx,
    ExportCsv,
    ExportClip,
    ExportClipBurned,
    EvidenceBundle,
    Remove
  };
  std::function<RowMenuAction(QPoint globalPos)> runRowMenu;
  void RunRowAction(int row, RowMenuAction action);
  // Opens a folder in the desktop's file manager (xdg-open); tests replace it.
  std::function<void(const QString& folder)> openFolder;
  // The companion tool that writes tracks; empty: roavix-tool beside the program.
  QString trackTool;

  // Where the add dialogs start: the folder last opened through them.
  const QString& LastFolder() const { return lastFolder; }
  void SetLastFolder(const QString& folder);
  std::function<void()> onLastFolderChanged;

  // The clip's marks at the current position of the open recording
  // (keys i and o, the clip menu); shown on the progress slider.
  void MarkClip(bool in);
  void ClearClipMarks();
  const ClipMarks& Marks() const { return clipMarks; }
  // The clip menu of the bar's clip button, built afresh for each press.
  QMenu* BuildClipMenu();
  QToolButton* ClipButton() const;
  ClipMarksStrip* ClipStrip() const;
  // The clip of the marks (within one recording or across its trip), or
  // without marks the row's whole recording, as recorded or with the
  // overlay burned in (and defogged at a strength, 0 for none); row -1: the
  // marks only.
  void ExportClip(int row, bool burned, int defogStrength = 0);
  // The evidence bundle of the trip of a row (-1: of the open recording) at
  // the second on screen, else at the in mark, else at the row's start.
  // clip: of the marked clip in place of the recordings.
  void MakeEvidenceBundle(int row, bool clip = false);
  // Called with each tool job once it runs under its progress dialog (tests).
  std::function<void(ToolJob&)> onToolJob;

  // The speed unit shown changed: the list's trips follow it.
  void OnSpeedUnitShown(bool mph);

  // The filter menu's choice at a screen point; tests replace the menu.
  std::function<int(QPoint globalPos, const std::vector<FilterMenuItem>& items)> runFilterMenu;

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // IPlaylistOwner
  WindowHandle ViewHandle() const override { return Handle(); }
  int OpenRecording(int row) override { return playback->OpenRecording(row); }
  void DeleteSelected() override { listing.DeleteSelected(); }
  void ShowListButton() override { buttons[kBtnShowList].show(); }
  bool InFullScreen() const override;
  int CurrentRow() const override { return currentRow; }
  void RowContextMenu(int row, QPoint globalPos) override;
  const DataDirStruct* RowsCatalogue() const override { return &catalogue; }
  bool MilesShown() const override { return milesShown; }

  void BuildControls();
  void PlaceFrame();
  void CreatePanels(QSize screen);
  void FollowFrame();
  // moveLoose: panels the user moved off the frame may be moved too.
  void FitFrameAndPanels(bool keepPlace, bool moveLoose);
  int RunFilterMenu(QPoint globalPos, const std::vector<FilterMenuItem>& items);
  void BuildClipControls();
  void PlaceClipControls();
  void ShowClipMarks();
  QString ClipMarksText() const;
  QString ToolProgram() const;
  // The recordings of the trip that holds a recording, in time order.
  std::vector<ClipPart> TripPartsOf(const QString& key);

  // Owned, in construction order; destroyed in reverse.
  ResStorage resources;
  DataDirStruct catalogue;
  std::uint16_t language = 0;
  std::unique_ptr<LoadingMsgDlg> loadingDialog;
  MovieWndDlg video0;
  MovieWndDlg video1;
  MapBGDlg mapPanel;
  PlaybackControlDialog controlPanel;
  // The labels hold buttons and sliders as children: they are built first
  // and destroyed last.
  std::array<CStaticEx, kViewLabelCount> labels;
  std::array<CButtonEx, kViewButtonCount> buttons;
  std::array<CSliderCtrlEx, kViewSliderCount> sliders;
  std::unique_ptr<DefogDlg> defogDialog;
  PlaylistDlg listPanel;
  SelectOnlyPlayback selectOnly;
  NoSnapshot noSnapshot;
  IViewPlayback* playback = &selectOnly;
  IViewSnapshot* snapshot = &noSnapshot;
  RecordingListing listing;
  WindowTimers timers;
  ClipMarks clipMarks;
  std::unique_ptr<ClipControls> clipControls;  // children of the bottom bar

  ViewSkinRects skinRects;
  int keepAspect = 0;
  int currentRow = -1;
  bool milesShown = false;
  bool built = false;
  QRect dragRect;  // the frame's outline during a border drag; empty when none
  QString lastFolder;
};
