#include "recordings/list_panel/playlist_dlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "platform/command_ids.h"
#include "platform/dialog_keys.h"
#include "platform/message_ids.h"
#include "skin/controls/control_factory.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"

namespace {

constexpr int kHeadingType = 161, kHeadingDate = 162, kHeadingName = 235;
constexpr int kAddTooltip = 201, kDeleteTooltip = 202, kCloseTooltip = 198;
constexpr int kMenuFolder = 176, kMenuFiles = 177;
constexpr int kTripsText = 320, kTripsTooltip = 321;
// The trip toggle sits in the bar this far right of the delete button.
constexpr int kTripsButtonGap = 10;
constexpr int kListFontPixels = 15;

// The test relies on the eight border and corner codes being contiguous, HTLEFT (10) to
// HTBOTTOMRIGHT (17).
bool IsEdge(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

}  // namespace

PlaylistDlg::PlaylistDlg(QWidget* ownerWidget) : CSlideSon(ownerWidget) {
  setObjectName("PlaylistDlg");
}

PlaylistDlg::~PlaylistDlg() = default;

void PlaylistDlg::Build(IPlaylistOwner& panelOwner, ResStorage& storageRef, std::uint16_t lang) {
  owner = &panelOwner;
  storage = &storageRef;
  language = lang;
  const WindowHandle view = owner->ViewHandle();
  skin.panel = ComponentRect(storageRef, skin_component::kListPanel);
  skin.list = ComponentRect(storageRef, skin_component::kList);
  skin.background = ComponentRect(storageRef, skin_component::kListBackground);
  skin.bar = ComponentRect(storageRef, skin_component::kListBar);
  resize(skin.panel.size());

  list.setParent(this);
  list.setObjectName(QString::number(ID_RECORDING_LIST));
  list.setGeometry(skin.list);
  list.Init([this] { return owner ? rows.WidgetRow(owner->CurrentRow()) : -1; });
  const ListImages listImages = ImagesOf<ListImages>(storageRef.GetImages(skin_component::kList));
  list.SetImages(listImages);
  QPalette colours = list.palette();
  colours.setColor(QPalette::Base, QColor(48, 38, 44));
  colours.setColor(QPalette::Text, QColor(222, 222, 222));
  list.setPalette(colours);
  QFont font("Arial");
  font.setPixelSize(kListFontPixels);
  list.setFont(font);
  list.setHeaderLabels({QString(), LoadLocalString(kHeadingType, language), LoadLocalString(kHeadingDate, language),
                        LoadLocalString(kHeadingName, language)});
  // The type column fits its longest label in any language in this font.
  const ListColumnWidths widths = FitListColumns(WidestTypeText(QFontMetrics(font), language),
                                                 skin.list.width() - listImages.verScrollbarTop.width());
  for (int column = 0; column < kSkinListColumns; ++column) list.setColumnWidth(column, widths[column]);
  list.SetGridLines(true);
  list.Header()->notifyTarget = view;
  list.dropTarget = view;
  list.setAcceptDrops(true);
  list.installEventFilter(this);
  list.viewport()->installEventFilter(this);
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int row = RowAt(list.indexOfTopLevelItem(list.itemAt(at)));
    if (row >= 0 && owner) owner->RowContextMenu(row, list.viewport()->mapToGlobal(at));
  });
  connect(&list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int row = RowAt(list.indexOfTopLevelItem(item));
    if (row >= 0 && owner) owner->OpenRecording(row);
  });

  BuildLabel(background, this, storageRef,
             {skin_component::kListBackground, ID_LIST_LABEL, SKIN_BACKBUFFER | LBL_GRIP, {}, Handle(), view});
  background.dragType = kGripTop;
  background.dragTarget = this;
  // The list was created first; under Qt the later label would cover it.
  background.lower();
  BuildLabel(bar, this, storageRef,
             {skin_component::kListBar, ID_LIST_LABEL, SKIN_BACKBUFFER | LBL_GRIP, {}, Handle(), view});
  bar.dragType = kGripBottom;
  const QPoint inBar = skin.bar.topLeft();
  const std::uint32_t buttonFlags = SKIN_HOVER | BTN_SHAPED;
  BuildButton(addButton, &bar, storageRef, {skin_component::kListAdd, ID_LIST_ADD, buttonFlags, inBar, Handle(), view});
  BuildButton(deleteButton, &bar, storageRef,
              {skin_component::kListDelete, ID_LIST_DELETE, buttonFlags, inBar, Handle(), view});
  BuildButton(closeButton, &bar, storageRef,
              {skin_component::kListClose, ID_LIST_CLOSE, buttonFlags, inBar, Handle(), view});
  addButton.setToolTip(LoadLocalString(kAddTooltip, language));
  deleteButton.setToolTip(LoadLocalString(kDeleteTooltip, language));
  closeButton.setToolTip(LoadLocalString(kCloseTooltip, language));
  BuildTripsButton();
  LayoutControls();
}

void PlaylistDlg::BuildTripsButton() {
  if (!tripsButton) tripsButton = new QToolButton(&bar);
  tripsButton->setObjectName("TripsButton");
  tripsButton->setText(LoadLocalString(kTripsText, language));
  tripsButton->setToolTip(LoadLocalString(kTripsTooltip, language));
  tripsButton->setCheckable(true);
  tripsButton->setFocusPolicy(Qt::NoFocus);
  tripsButton->setStyleSheet(
      "QToolButton { color: rgb(222, 222, 222); background: rgb(48, 38, 44); border: 1px solid rgb(96, 84, 92);"
      " border-radius: 3px; padding: 1px 8px; }"
      "QToolButton:hover { border-color: rgb(153, 216, 234); }"
      "QToolButton:checked { color: rgb(250, 250, 250); background: rgb(115, 123, 165); }");
  tripsButton->show();
  connect(tripsButton, &QToolButton::toggled, this, [this](bool on) { ShowTrips(on); });
  rows.onRowsChanged = [this] {
    if (!tripsShown || tripsPending) return;
    tripsPending = true;
    QTimer::singleShot(0, this, [this] {
      tripsPending = false;
      RefreshTrips();
    });
  };
}

void PlaylistDlg::PlaceTripsButton() {
  if (!tripsButton) return;
  const QSize size = tripsButton->sizeHint();
  const QRect del = deleteButton.geometry();
  const int height = std::min(size.height(), bar.height());
  tripsButton->setGeometry(del.right() + 1 + kTripsButtonGap, del.center().y() - height / 2, size.width(), height);
}

int PlaylistDlg::RowAt(int widgetRow) const {
  const int row = rows.RecordingRow(widgetRow);
  return row >= 0 ? row : rows.RowUnderHeading(widgetRow);
}

void PlaylistDlg::ShowTrips(bool on) {
  tripsShown = on;
  if (tripsButton && tripsButton->isChecked() != on) {
    const QSignalBlocker quiet(tripsButton);
    tripsButton->setChecked(on);
  }
  RefreshTrips();
}

void PlaylistDlg::RefreshTrips() {
  const DataDirStruct* catalogue = owner ? owner->RowsCatalogue() : nullptr;
  if (!tripsShown || !catalogue) {
    if (rows.HeadingCount() > 0) rows.SetHeadings({});
  } else {
    rows.SetHeadings(TripHeadings(trips.Group(rows, *catalogue, TripGapSetting()), language, owner->MilesShown()));
  }
  list.Repaint();
}

ListTrip PlaylistDlg::TripOfRow(int row) {
  const DataDirStruct* catalogue = owner ? owner->RowsCatalogue() : nullptr;
  return catalogue ? trips.TripOfRow(rows, *catalogue, TripGapSetting(), row) : ListTrip{};
}

void PlaylistDlg::LayoutControls() {
  if (!storage) return;
  const ListPanelLayout layout = LayoutListPanel(skin, width(), height(), bar.height());
  background.setGeometry(layout.background);
  bar.setGeometry(layout.bar);
  // The list narrows itself for its bars from the full rectangle.
  list.setGeometry(layout.list);
  list.Layout();
  list.Repaint();
  PlaceTripsButton();
}

void PlaylistDlg::resizeEvent(QResizeEvent* event) {
  CSlideSon::resizeEvent(event);
  LayoutControls();
}

QMenu* PlaylistDlg::BuildAddMenu() {
  auto* menu = new QMenu(this);
  // Each press makes a new menu, which deletes itself on closing; without this they would pile up
  // as children until the panel goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(LoadLocalString(kMenuFolder, language))->setData(ID_OPEN_FOLDER);
  menu->addAction(LoadLocalString(kMenuFiles, language))->setData(ID_OPEN_FILES);
  // The handle is copied into the handler, so choosing an entry does not go through the owner
  // pointer again. With no owner it is 0 and the choice does nothing.
  const WindowHandle view = owner ? owner->ViewHandle() : 0;
  connect(menu, &QMenu::triggered, this, [view](QAction* action) {
    // Posted: the menu is gone before the view opens its dialog.
    if (view) PostMessage(view, WM_COMMAND, action->data().toInt());
  });
  return menu;
}

void PlaylistDlg::OnCommand(int id) {
  switch (id) {
    case ID_LIST_ADD:
      BuildAddMenu()->popup(QCursor::pos());
      break;
    case ID_LIST_DELETE:
      if (owner) owner->DeleteSelected();
      break;
    case ID_LIST_CLOSE:
      hide();
      if (owner) owner->ShowListButton();
      break;
    default:
      // The commands of its menus belong to the main view.
      if (owner && owner->ViewHandle()) SendMessage(owner->ViewHandle(), WM_COMMAND, id);
  }
}

std::intptr_t PlaylistDlg::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND) {
    OnCommand(static_cast<int>(wParam));
    return 0;
  }
  if (id == WM_MOUSEMOVE && LabelButtonDown(wParam) && IsEdge(LabelHitCode(wParam))) DragEdge(LabelHitCode(wParam));
  if (id == WM_LBUTTONUP) EndEdgeDrag(LabelHitCode(wParam));
  return CSlideSon::OnWindowMessage(id, wParam, lParam);
}

void PlaylistDlg::DragEdge(int edge) {
  // The panel itself shows the new outline as it follows the pointer.
  const QPoint at = QCursor::pos();
  QRect r = dragRect.isNull() ? frameGeometry() : dragRect;
  int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
  if (edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT) left = at.x();
  if (edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT) right = at.x();
  if (edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT) top = at.y();
  if (edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT) bottom = at.y();
  right = std::max(right, left);
  bottom = std::max(bottom, top);
  dragRect = QRect(left, top, right - left, bottom - top);
  setGeometry(dragRect);
}

void PlaylistDlg::EndEdgeDrag(int edge) {
  if (dragRect.isNull()) return;
  const QRect finished = FinishListPanelResize(dragRect, edge, skin);
  dragRect = QRect();
  setGeometry(finished);
  LayoutControls();
}

// Returns true when the key must go no further. Presses cover closing the frame, deleting and the
// dialog keys; the space bar acts on release and is still passed on to the control.
bool PlaylistDlg::PreTranslateKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyPress) {
    if (IsCloseWindowKey(*key)) {
      if (QWidget* frame = Frame()) frame->close();
      return true;
    }
    // Deleting does not consume the key by itself; the line below decides whether the list gets to
    // see it.
    if (key->key() == Qt::Key_Delete && owner && !owner->InFullScreen()) owner->DeleteSelected();
    return IsDialogKey(key->key());
  }
  // Auto-repeat sends releases too while the key is held; skipping them gives one toggle for each
  // real press.
  if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && owner && owner->ViewHandle())
    SendMessage(owner->ViewHandle(), WM_TOGGLE_PLAY);
  return false;
}

bool PlaylistDlg::eventFilter(QObject* watched, QEvent* event) {
  // A key the list leaves unhandled goes on to the panel as the same event:
  // it is seen once.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) seenKey = event;
  if (PreTranslateKey(event)) return true;
  return CSlideSon::eventFilter(watched, event);
}

bool PlaylistDlg::event(QEvent* e) {
  // Keys that reach the panel itself (no control has the focus).
  if (e == seenKey) {
    seenKey = nullptr;
    return CSlideSon::event(e);
  }
  if (PreTranslateKey(e)) return true;
  return CSlideSon::event(e);
}
