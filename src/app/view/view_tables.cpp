// The main view's input tables: every command, custom message, timer and
// scroll notification it answers, and where each goes.
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "app/child_view.h"
#include "app/view/view_ids.h"
#include "engine/engine.h"
#include "imagetools/defog_dlg.h"
#include "platform/dialogs.h"
#include "platform/message_ids.h"
#include "skin/controls/control_factory.h"
#include "skin/local_strings.h"
#include "skin/skin_components.h"

namespace {

// Routes the view's input by looking ids up in constant tables. Commands go through OnCommand,
// window messages through OnWindowMessage and timers through OnTimer; the handlers mostly unpack
// the parameters and pass the work to the listing, the playback, the snapshot or a panel.
// WM_COMMAND and a choice in the filter menu both end in OnCommand, so a command runs the same row
// wherever it came from. The list and map panels open in two steps: a handler places the panel,
// then a timer row slides it out. Resizing by a frame edge is kept apart from the tables and holds
// its state in resizeEdge and dragRect between mouse messages.
struct CommandRow {
  int id;
  void (*handler)(CChildView&);
};

// Commands of the view's buttons, of its pop-up menus and of the control panel.
const CommandRow kCommands[] = {
    {ID_CLOSE, [](CChildView& v) { v.OnClose(); }},
    {ID_MINIMIZE, [](CChildView& v) { v.OnMinimize(); }},
    {ID_SHOW_LIST, [](CChildView& v) { v.OnShowList(); }},
    {ID_PREVIOUS, [](CChildView& v) { v.Playback().PlayPrevious(); }},
    {ID_PLAY, [](CChildView& v) { v.Playback().Play(); }},
    {ID_PAUSE, [](CChildView& v) { v.Playback().Pause(); }},
    {ID_STOP, [](CChildView& v) { v.Playback().StopPlayback(); }},
    {ID_NEXT, [](CChildView& v) { v.Playback().PlayNext(); }},
    {ID_STEP, [](CChildView& v) { v.Playback().StepFrame(); }},
    {ID_SNAPSHOT_MENU, [](CChildView& v) { v.OnSnapshotMenu(); }},
    {ID_MAP, [](CChildView& v) { v.OnMap(); }},
    {ID_DEFOG, [](CChildView& v) { v.OnDefog(); }},
    {ID_FILTER_NORMAL, [](CChildView& v) { v.Listing().RefillList(FlagNormal); }},
    {ID_FILTER_READONLY, [](CChildView& v) { v.Listing().RefillList(FlagReadOnly); }},
    {ID_FILTER_ALL, [](CChildView& v) { v.Listing().RefillList(FilterAll); }},
    {ID_OPEN_FOLDER, [](CChildView& v) { v.OnOpenFolderDialog(); }},
    {ID_OPEN_FILES, [](CChildView& v) { v.OnOpenFilesDialog(); }},
    {ID_SAVE_SNAPSHOT, [](CChildView& v) { v.Snapshot().SaveSnapshot(); }},
    {ID_PRINT_SNAPSHOT, [](CChildView& v) { v.Snapshot().PrintSnapshot(); }},
    // The full-screen control panel's buttons.
    {ID_PANEL_PREVIOUS, [](CChildView& v) { v.Playback().PlayPrevious(); }},
    {ID_PANEL_PLAY, [](CChildView& v) { v.Playback().Play(); }},
    {ID_PANEL_PAUSE, [](CChildView& v) { v.Playback().Pause(); }},
    {ID_PANEL_STOP, [](CChildView& v) { v.Playback().StopPlayback(); }},
    {ID_PANEL_STEP, [](CChildView& v) { v.Playback().StepFrame(); }},
    {ID_PANEL_NEXT, [](CChildView& v) { v.Playback().PlayNext(); }},
    {ID_PANEL_SNAPSHOT_MENU, [](CChildView& v) { v.OnSnapshotMenu(); }},
    // Even when the defog dialog is already visible.
    {ID_PANEL_DEFOG, [](CChildView& v) { v.Snapshot().OpenDefog(); }},
};

// The handlers are member pointers called on the view itself, and what they return becomes the
// answer to the message.
struct MessageRow {
  int id;
  std::intptr_t (CChildView::*handler)(WParam, LParam);
};

// Custom messages (WM_LOADING_TEXT goes to the loading dialog itself).
const MessageRow kMessages[] = {
    {WM_OPEN_FOLDER, &CChildView::OnOpenFolder},
    {WM_ADD_FILE, &CChildView::OnAddFile},
    {WM_LIST_CONTEXT_MENU, &CChildView::OnListContextMenu},
    {WM_LIST_HEADER_CLICK, &CChildView::OnListHeaderClick},
    {WM_RENDER_RESET, &CChildView::OnRenderReset},
    {WM_PLAYBACK_ERROR, &CChildView::OnPlaybackError},
    {WM_SEEK_TO_POSITION, &CChildView::OnSeekToPosition},
    {WM_TOGGLE_PLAY, &CChildView::OnTogglePlay},
    {WM_DROP_BEGIN, &CChildView::OnDropBegin},
    {WM_DROP_ITEM, &CChildView::OnDropItem},
    {WM_DROP_END, &CChildView::OnDropEnd},
    {WM_HSCROLL, &CChildView::OnScroll},
};

struct TimerRow {
  std::uint32_t id;
  void (*handler)(CChildView&);
};

const TimerRow kTimers[] = {
    {TIMER_PLAYBACK_TICK, [](CChildView& v) { v.Playback().Tick(); }},
    // A panel shown again is placed on the screen as at start: under the
    // frame where the block fits, else where the screen has room.
    {TIMER_SHOW_MAP,
     [](CChildView& v) {
       v.MapPanel().SlideOut();
       v.FitShownPanel();
     }},
    {TIMER_SHOW_LIST,
     [](CChildView& v) {
       v.ListPanel().SlideOut();
       v.Button(kBtnShowList).hide();
       v.FitShownPanel();
     }},
};

constexpr int kFolderTitle = 160;

// The parameter holds the address of a zero-terminated UTF-16 string, or 0 for a null QString. The
// text is copied, so the sender's buffer has to last only until this returns.
QString PathParameter(LParam lParam) {
  return lParam ? QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)) : QString();
}

// Takes x from the low 16 bits and y from the next 16. The signed casts keep negative screen
// coordinates: 0xFFF6 becomes -10 and not 65526.
QPoint PointParameter(LParam lParam) {
  return QPoint(static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF));
}

}  // namespace

bool CChildView::OnCommand(int id) {
  for (const CommandRow& row : kCommands)
    if (row.id == id) {
      row.handler(*this);
      return true;
    }
  // No row has this id; OnWindowMessage ignores this result and answers 0 either way.
  return false;
}

std::intptr_t CChildView::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND) {
    OnCommand(static_cast<int>(wParam));
    return 0;
  }
  // These three return before the table is searched, so a row for one of them in kMessages would
  // not run.
  if (id == WM_MOUSEMOVE || id == WM_LBUTTONDOWN || id == WM_LBUTTONUP) return OnFramePieceMouse(id, wParam, lParam);
  for (const MessageRow& row : kMessages)
    if (row.id == id) return (this->*row.handler)(wParam, lParam);
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}

void CChildView::OnTimer(std::uint32_t id) {
  // The two panel timers run once.
  if (id == TIMER_SHOW_MAP || id == TIMER_SHOW_LIST) timers.KillTimer(id);
  for (const TimerRow& row : kTimers)
    if (row.id == id) row.handler(*this);
  // The marks follow the recording on screen.
  if (id == TIMER_PLAYBACK_TICK) ShowClipMarks();
}

void CChildView::OnClose() {
  // The frame closes; the program ends with it.
  auto* frame = dynamic_cast<MessageTarget*>(window());
  // When the view is itself the top-level window, there is no frame to tell and nothing is sent.
  if (frame && window() != this) SendMessage(frame->Handle(), WM_CLOSE_FRAME);
}

void CChildView::OnMinimize() { window()->showMinimized(); }

void CChildView::SetLastFolder(const QString& folder) {
  if (folder == lastFolder) return;
  lastFolder = folder;
  if (onLastFolderChanged) onLastFolderChanged();
}

void CChildView::OnSpeedUnitShown(bool mph) {
  if (mph == milesShown) return;
  milesShown = mph;
  listPanel.RefreshTrips();
}

void CChildView::OnShowList() {
  if (listPanel.isVisible()) return;
  listPanel.PlaceBehindFrame(ComponentRect(resources, skin_component::kListPanel));
  timers.SetTimer(TIMER_SHOW_LIST, 0);
}

// Works as a toggle, unlike OnShowList: a visible map is hidden at once, with no timer involved.
void CChildView::OnMap() {
  if (mapPanel.isVisible()) {
    mapPanel.hide();
    return;
  }
  mapPanel.PlaceBehindFrame(mapPanel.PanelRect());
  mapPanel.LayoutControls();
  timers.SetTimer(TIMER_SHOW_MAP, 0);
}

void CChildView::OnDefog() {
  if (defogDialog && defogDialog->isVisible()) return;
  snapshot->OpenDefog();
}

void CChildView::OnSnapshotMenu() { snapshot->ShowSnapshotMenu(QCursor::pos()); }

void CChildView::OnOpenFolderDialog() {
  const QString folder = AppDialogs().BrowseFolder(LoadLocalString(kFolderTitle, language), this, lastFolder);
  setFocus();
  if (!folder.isEmpty()) SetLastFolder(folder);
  SendMessage(Handle(), WM_OPEN_FOLDER, 0, reinterpret_cast<LParam>(folder.utf16()));
}

void CChildView::OnOpenFilesDialog() {
  setFocus();
  const QStringList paths = AppDialogs().OpenFiles(RecordingListing::kOpenFilesFilter, this, lastFolder);
  if (paths.isEmpty()) return;
  SetLastFolder(QFileInfo(paths.first()).absolutePath());
  listing.OpenFiles(paths);
}

std::intptr_t CChildView::OnOpenFolder(WParam, LParam lParam) {
  listing.OpenFolder(PathParameter(lParam));
  return 0;
}

std::intptr_t CChildView::OnAddFile(WParam, LParam lParam) {
  listing.AddFile(PathParameter(lParam));
  return 0;
}

std::intptr_t CChildView::OnListContextMenu(WParam, LParam lParam) {
  const std::vector<FilterMenuItem> items = FilterMenuItems(listing.Filter());
  // A runFilterMenu that has been set replaces the built-in menu; it must likewise return a
  // command id, or 0 for no choice.
  const int chosen = runFilterMenu ? runFilterMenu(PointParameter(lParam), items)
                                   : RunFilterMenu(PointParameter(lParam), items);
  if (chosen) OnCommand(chosen);
  return 0;
}

int CChildView::RunFilterMenu(QPoint globalPos, const std::vector<FilterMenuItem>& items) {
  QMenu menu(this);
  for (const FilterMenuItem& item : items) {
    QAction* action = menu.addAction(LoadLocalString(item.stringNumber, language));
    action->setCheckable(true);
    action->setChecked(item.ticked);
    action->setData(item.command);
  }
  const QAction* chosen = menu.exec(globalPos);
  // The menu owns its actions, so the command is read out before the menu is destroyed. Dismissing
  // the menu gives a null action and thus 0.
  return chosen ? chosen->data().toInt() : 0;
}

std::intptr_t CChildView::OnListHeaderClick(WParam, LParam lParam) {
  // The column under the click, wherever the user dragged it to.
  const CSkinListCtrl& list = listPanel.List();
  listing.ToggleSort(list.header()->logicalIndexAt(PointParameter(lParam).x() + list.header()->offset()));
  return 0;
}

std::intptr_t CChildView::OnRenderReset(WParam, LParam) {
  EngineResetDevice();
  return 0;
}

std::intptr_t CChildView::OnPlaybackError(WParam wParam, LParam) {
  playback->OnPlaybackError(static_cast<int>(wParam));
  return 0;
}

std::intptr_t CChildView::OnSeekToPosition(WParam, LParam lParam) {
  if (!playback->IsOpen()) return 0;
  const int maximum = sliders[kSliderProgress].GetRangeMax();
  // The position arrives in ten-thousandths of the slider's range. With a maximum of 1000, 5000
  // gives 50 * 1000 / 100 = 500. The first division drops the remainder, so the target moves in
  // whole percents.
  playback->Seek(static_cast<int>(lParam / 100 * maximum / 100));
  return 0;
}

std::intptr_t CChildView::OnTogglePlay(WParam, LParam) {
  playback->TogglePlay();
  return 0;
}

std::intptr_t CChildView::OnDropBegin(WParam, LParam) {
  setFocus();
  listing.DropBegin();
  return 0;
}

std::intptr_t CChildView::OnDropItem(WParam wParam, LParam lParam) {
  listing.DropItem(wParam == 1, PathParameter(lParam));
  return 0;
}

std::intptr_t CChildView::OnDropEnd(WParam, LParam) {
  listing.DropEnd();
  return 0;
}

// The low word of wParam is the scroll code and the next 16 bits are the position, read as 0 to
// 65535. lParam identifies the slider, and a scroll from another source is ignored.
std::intptr_t CChildView::OnScroll(WParam wParam, LParam lParam) {
  const int code = static_cast<int>(wParam & 0xFFFF);
  const int position = static_cast<int>((wParam >> 16) & 0xFFFF);
  const auto source = static_cast<WindowHandle>(lParam);
  // Seeking waits for the end of the scroll, so dragging the thumb does not seek at each step.
  if (source == sliders[kSliderProgress].Handle() && code == SB_ENDSCROLL) {
    if (playback->IsOpen()) {
      playback->Seek(position);
    } else {
      // With nothing open there is no position to show, so both progress sliders go back to the
      // start.
      sliders[kSliderProgress].SetPos(0);
      controlPanel.ProgressSlider().SetPos(0);
    }
  } else if (source == sliders[kSliderVolume].Handle() && code == SB_ENDSCROLL) {
    playback->SetVolume(position);
  } else if (source == sliders[kSliderRate].Handle() && (code == SB_THUMBTRACK || code == SB_ENDSCROLL)) {
    // The speed follows the thumb during the drag; the second argument is true only for the final
    // position.
    playback->SetSpeedStep(position, code == SB_ENDSCROLL);
  }
  return 0;
}

std::intptr_t CChildView::OnFramePieceMouse(int id, WParam wParam, LParam) {
  // A frame piece tells the edge its press was on; the view resizes the
  // frame as the outline follows the pointer, then applies the skin's rules.
  const int edge = LabelHitCode(wParam);
  if (edge < HTLEFT || edge > HTBOTTOMRIGHT) return 0;
  QWidget* frame = window();
  if (id == WM_MOUSEMOVE && LabelButtonDown(wParam)) {
    dragRect = DragOutline(dragRect.isNull() ? frame->frameGeometry() : dragRect, edge, QCursor::pos());
    frame->setGeometry(KeepMinimumSize(dragRect, edge, skinRects.baseW, skinRects.baseH));
  } else if (id == WM_LBUTTONUP && !dragRect.isNull()) {
    frame->setGeometry(FinishBorderDrag(dragRect, edge, skinRects));
    dragRect = QRect();
    Layout();
  }
  return 0;
}

void CChildView::keyReleaseEvent(QKeyEvent* event) {
  // Esc leaves full screen (when a channel is in it); nothing else here.
  MessageWidget::keyReleaseEvent(event);
}
