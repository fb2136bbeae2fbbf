#include "recordings/map/map_bg_dlg.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>

#include "platform/message_ids.h"
#include "skin/controls/control_factory.h"
#include "skin/controls/drop_forward.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"

namespace {

constexpr int kCloseTooltip = 198;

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
  panelRect = ComponentRect(skin, kPanelComponent);
  titleRect = ComponentRect(skin, kTitleComponent);
  leftRect = ComponentRect(skin, kLeftComponent);
  rightRect = ComponentRect(skin, kRightComponent);
  bottomRect = ComponentRect(skin, kBottomComponent);
  resize(panelRect.size());

  const std::uint32_t pieceFlags = SKIN_BACKBUFFER | LBL_GRIP;
  BuildLabel(titleBar, this, skin, {kTitleComponent, kTitleId, pieceFlags | LBL_THREE_PART, {}, Handle(), view});
  titleBar.dragType = kGripLeft | kGripRight | kGripTop;
  titleBar.dragTarget = this;
  BuildButton(closeButton, &titleBar, skin,
              {kCloseComponent, kCloseCommand, SKIN_HOVER | BTN_SHAPED, titleRect.topLeft(), Handle(), view});
  closeButton.setToolTip(LoadLocalString(kCloseTooltip, language));
  BuildLabel(leftBorder, this, skin, {kLeftComponent, kLeftId, pieceFlags | LBL_TILE_VERTICAL, {}, Handle(), view});
  leftBorder.dragType = kGripLeft;
  BuildLabel(rightBorder, this, skin,
             {kRightComponent, kRightId, pieceFlags | LBL_TILE_VERTICAL, {}, Handle(), view});
  rightBorder.dragType = kGripRight;
  BuildLabel(bottomBorder, this, skin,
             {kBottomComponent, kBottomId, pieceFlags | LBL_THREE_PART, {}, Handle(), view});
  bottomBorder.dragType = kGripLeft | kGripRight | kGripBottom;
  LayoutControls();
}

void MapBGDlg::LayoutControls() {
  if (!storage) return;
  const int w = width(), h = height();
  titleBar.setGeometry(0, 0, w, titleRect.height());
  // The close button keeps its distance from the right end.
  const QRect close = ComponentRect(*storage, kCloseComponent, titleRect.topLeft());
  closeButton.move(close.x() + (w - panelRect.width()), close.y());
  const int sideTop = titleRect.height();
  const int sideHeight = std::max(0, h - sideTop - bottomRect.height());
  leftBorder.setGeometry(0, sideTop, leftRect.width(), sideHeight);
  rightBorder.setGeometry(w - rightRect.width(), sideTop, rightRect.width(), sideHeight);
  bottomBorder.setGeometry(0, h - bottomRect.height(), w, bottomRect.height());
}

void MapBGDlg::resizeEvent(QResizeEvent* event) {
  CSlideSon::resizeEvent(event);
  LayoutControls();
}

std::intptr_t MapBGDlg::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND && wParam == kCloseCommand) {
    hide();
    return 0;
  }
  return CSlideSon::OnWindowMessage(id, wParam, lParam);
}

void MapBGDlg::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && view) SendMessage(view, WM_TOGGLE_PLAY);
  CSlideSon::keyReleaseEvent(event);
}

void MapBGDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (CanForwardDrop(event->mimeData())) event->acceptProposedAction();
}

void MapBGDlg::dropEvent(QDropEvent* event) {
  ForwardDroppedFiles(view, event->mimeData());
  event->acceptProposedAction();
}
