#include "recordings/map/map_bg_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCursor>
#include <QKeyEvent>

#include "platform/command_ids.h"
#include "platform/dialog_keys.h"
#include "platform/message_ids.h"
#include "recordings/map/map_dlg.h"
#include "skin/controls/control_factory.h"
#include "skin/controls/drop_forward.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"

namespace {

constexpr int kCloseTooltip = 198;
constexpr std::uint32_t kTitleGrips = kGripLeft | kGripRight | kGripTop;
constexpr std::uint32_t kBottomGrips = kGripLeft | kGripRight | kGripBottom;

bool IsEdge(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

}  // namespace

MapBGDlg::MapBGDlg(QWidget* owner) : CSlideSon(owner) {
  setObjectName("MapBGDlg");
  setAcceptDrops(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
}

MapBGDlg::~MapBGDlg() = default;

void MapBGDlg::Build(WindowHandle viewHandle, ResStorage& skin, std::uint16_t lang) {
  view = viewHandle;
  storage = &skin;
  language = lang;
  panelRect = ComponentRect(skin, skin_component::kMapPanel);
  titleRect = ComponentRect(skin, skin_component::kMapTitleBar);
  leftRect = ComponentRect(skin, skin_component::kMapLeftBorder);
  rightRect = ComponentRect(skin, skin_component::kMapRightBorder);
  bottomRect = ComponentRect(skin, skin_component::kMapBottomBorder);
  skinRects = {panelRect, titleRect, ComponentRect(skin, skin_component::kMapClose, titleRect.topLeft()), leftRect,
               rightRect, bottomRect, ComponentRect(skin, skin_component::kMapBrowser)};
  resize(panelRect.size());
  if (!mapView) {
    mapView = new MapDlg(this, QString(), language);
    mapView->setGeometry(skinRects.map);
    mapView->mainWindow = Frame();
    mapView->SetOwner(view, 0);  // the main view names its position slider later
    mapView->lower();
    mapView->show();
  }

  const std::uint32_t pieceFlags = SKIN_BACKBUFFER | LBL_GRIP;
  BuildLabel(titleBar, this, skin,
             {skin_component::kMapTitleBar, ID_MAP_TITLE_BAR, pieceFlags | LBL_THREE_PART, {}, Handle(), view});
  titleBar.dragType = kTitleGrips;
  titleBar.dragTarget = this;
  BuildButton(closeButton, &titleBar, skin,
              {skin_component::kMapClose, ID_MAP_CLOSE, SKIN_HOVER | BTN_SHAPED, titleRect.topLeft(), Handle(), view});
  closeButton.setToolTip(LoadLocalString(kCloseTooltip, language));
  BuildLabel(leftBorder, this, skin,
             {skin_component::kMapLeftBorder, ID_MAP_LEFT_BORDER, pieceFlags | LBL_TILE_VERTICAL, {}, Handle(), view});
  leftBorder.dragType = kGripLeft;
  BuildLabel(rightBorder, this, skin,
             {skin_component::kMapRightBorder, ID_MAP_RIGHT_BORDER, pieceFlags | LBL_TILE_VERTICAL, {}, Handle(), view});
  rightBorder.dragType = kGripRight;
  BuildLabel(bottomBorder, this, skin,
             {skin_component::kMapBottomBorder, ID_MAP_BOTTOM_BORDER, pieceFlags | LBL_THREE_PART, {}, Handle(), view});
  bottomBorder.dragType = kBottomGrips;
  for (QWidget* w : std::initializer_list<QWidget*>{this, &titleBar, &closeButton, &leftBorder, &rightBorder,
                                                    &bottomBorder})
    w->installEventFilter(this);
  LayoutControls();
}

void MapBGDlg::LayoutControls() {
  if (!storage) return;
  const MapPanelLayout l = LayoutMapPanel(skinRects, width(), height());
  bottomBorder.setGeometry(l.bottom);
  leftBorder.setGeometry(l.left);
  rightBorder.setGeometry(l.right);
  titleBar.setGeometry(l.title);
  closeButton.setGeometry(l.close);
  // Without a frame the panel counts as not maximized and the grips stay on. This is worked out at
  // each layout, so a change of the frame's state takes effect here at the next one.
  const bool maximized = Frame() && Frame()->isMaximized();
  titleBar.dragType = maximized ? 0 : kTitleGrips;
  bottomBorder.dragType = maximized ? 0 : kBottomGrips;
  if (mapView) {
    mapView->setGeometry(l.map);
    // Repeated at each layout so that the map stays beneath the borders and the title bar.
    mapView->lower();
  }
}

void MapBGDlg::resizeEvent(QResizeEvent* event) {
  CSlideSon::resizeEvent(event);
  LayoutControls();
}

std::intptr_t MapBGDlg::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND && wParam == ID_MAP_CLOSE) {
    hide();
    return 0;
  }
  if (id == WM_MOUSEMOVE && LabelButtonDown(wParam) && IsEdge(LabelHitCode(wParam))) DragEdge(LabelHitCode(wParam));
  if (id == WM_LBUTTONUP) EndEdgeDrag(LabelHitCode(wParam));
  return CSlideSon::OnWindowMessage(id, wParam, lParam);
}

void MapBGDlg::DragEdge(int edge) {
  // The panel itself shows the new outline as it follows the pointer.
  dragRect = DragMapPanelOutline(dragRect.isNull() ? frameGeometry() : dragRect, edge, QCursor::pos());
  setGeometry(dragRect);
}

void MapBGDlg::EndEdgeDrag(int edge) {
  if (dragRect.isNull()) return;
  const QRect finished = FinishMapPanelResize(dragRect, edge, panelRect.size());
  dragRect = QRect();
  setGeometry(finished);
  LayoutControls();
}

// Only presses are judged here, and true stops the event. The frame is closed through its own
// close(), so its close handling runs as usual.
bool MapBGDlg::PreTranslateKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (IsCloseWindowKey(*key)) {
    if (QWidget* frame = Frame()) frame->close();
    return true;
  }
  return IsDialogKey(key->key());
}

bool MapBGDlg::eventFilter(QObject* watched, QEvent* event) {
  // A release of the space bar that the controls leave reaches the panel's
  // own keyReleaseEvent.
  if (PreTranslateKey(event)) return true;
  return CSlideSon::eventFilter(watched, event);
}

void MapBGDlg::keyReleaseEvent(QKeyEvent* event) {
  // Repeats of a held key are left out, so holding the space bar toggles the playback once, at the
  // release.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && view) SendMessage(view, WM_TOGGLE_PLAY);
  CSlideSon::keyReleaseEvent(event);
}

void MapBGDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the drop only after an accepted enter, so data that cannot be forwarded never reaches
  // dropEvent.
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MapBGDlg::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(view, event->mimeData());
  event->acceptProposedAction();
}
