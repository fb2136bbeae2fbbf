#include "app/child_view.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <cstdio>
#include <sys/stat.h>

#include "app/export/clip_controls.h"
#include "app/loading_msg_dlg.h"
#include "app/view/view_ids.h"
#include "engine/engine.h"
#include "imagetools/defog_dlg.h"
#include "platform/dialogs.h"
#include "platform/message_ids.h"
#include "platform/native_path.h"
#include "recordings/map/map_dlg.h"
#include "skin/controls/control_factory.h"
#include "skin/local_strings.h"
#include "skin/skin_components.h"

Q_LOGGING_CATEGORY(lcView, "roavix.view")

namespace {

constexpr ColorRef kReadoutColour = 0xFFEC8D;  // red 0x8D, green 0xEC, blue 0xFF
const char* const kNoSpeed = "    ---";

}  // namespace

CChildView::CChildView(QWidget* parent)
    : MessageWidget(parent),
      // Each add's refusals are shown in one box, the full list of paths
      // behind its details button.
      catalogue([this](const CatalogueMessage& m) { AppDialogs().MessageBoxWithDetails(m.text, m.details, this); }),
      video0(this),
      video1(this),
      mapPanel(this),
      controlPanel(this),
      listPanel(this),
      selectOnly(listPanel.Rows()),
      listing(catalogue, listPanel.Rows(), selectOnly),
      timers(this, [this](std::uint32_t id) { OnTimer(id); }) {
  setObjectName("CChildView");
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x15, 0x18, 0x1d));
  setPalette(p);
}

// Playback is stopped before the engine. The object given to SetPlayback is used here, so an owner
// that destroys it earlier must first call SetPlayback(nullptr). The video windows are members and
// outlive this body, so the engine's surface still exists while it shuts down.
CChildView::~CChildView() {
  loadingDialog.reset();
  playback->Shutdown();
  if (built) EngineShutdown();
  if (QWidget* frame = window(); frame && frame != this) frame->removeEventFilter(this);
}

bool CChildView::Create(QSize screen) {
  // The loading dialog shows the progress of what follows.
  loadingDialog = std::make_unique<LoadingMsgDlg>(this);
  loadingDialog->show();
  loadingDialog->repaint();

  // The two video windows: channel 0 carries the picture, 1 is the backdrop.
  video0.SetOwner(Handle(), 0);
  video0.show();
  video1.SetOwner(Handle(), 1);
  video1.show();

  // The engine presents into video window 0 and tells the view.
  EngineInit(video0.Surface(), Handle());
  built = true;

  // The configuration, the language and the skin, with progress in the
  // loading dialog.
  if (!resources.Load([this](const QString& text) { ShowLoadingText(text); })) {
    // For whoever started the program from a terminal (or a test run that
    // would otherwise just see the process end).
    std::fprintf(stderr, "roavix: cannot read the resource archive beside the program: %s; ending\n",
                 qPrintable(resources.LoadError()));
    loadingDialog->hide();
    loadingDialog.reset();
    AppDialogs().MessageBox("The resource file is damaged!! Please re-install the software.",
                            MessageButtons::Ok);
    return false;
  }
  // Every window below is built in the skin's language.
  language = resources.UiLanguage();
  CreatePanels(screen);
  // The list panel starts shown, so its button on the bar does not.
  buttons[kBtnShowList].hide();
  catalogue.language = language;
  loadingDialog->hide();
  // No speed until a recording plays.
  labels[kLblSpeed].SetWindowText(kNoSpeed);
  controlPanel.SpeedLabel().SetWindowText(kNoSpeed);
  return true;
}

void CChildView::CreatePanels(QSize screen) {
  // The map panel, docked at the right end of the frame's bottom edge.
  mapPanel.Create(this);
  mapPanel.Build(Handle(), resources, language);
  mapPanel.dockSide = kDockBottom;
  mapPanel.dockAlign = kAlignRight;
  mapPanel.slideDelay = 0;
  // The full-screen control panel, hidden.
  controlPanel.Build(Handle(), resources, screen);
  // The view's own controls.
  BuildControls();
  // The panel's sliders stand for these three; the view takes their moves as its own.
  controlPanel.SetViewSliders(sliders[kSliderProgress].Handle(), sliders[kSliderVolume].Handle(),
                              sliders[kSliderRate].Handle());
  // A click on a route marker seeks as the end of a drag of the progress slider.
  if (MapDlg* map = mapPanel.MapView()) map->SetOwner(Handle(), sliders[kSliderProgress].Handle());
  // The defog dialog, hidden.
  defogDialog = std::make_unique<DefogDlg>(this, resources, language, AppDialogs());
  defogDialog->hide();
  // The list panel, docked at the left end.
  listPanel.Create(this);
  listPanel.Build(*this, resources, language);
  listPanel.dockSide = kDockBottom;
  listPanel.dockAlign = kAlignLeft;
  listPanel.slideDelay = 0;
  mapPanel.frameBaseWidth = listPanel.frameBaseWidth = skinRects.baseW;
  for (CSlideSon* panel : {static_cast<CSlideSon*>(&mapPanel), static_cast<CSlideSon*>(&listPanel)}) {
    panel->PlaceBehindFrame(panel->geometry());
    panel->SlideOut();
  }
  FitOnScreen(false);
  if (QWidget* frame = window(); frame && frame != this) frame->installEventFilter(this);
  // The controls' tips show after the usual delay whether or not the window
  // manager has made the window active (a frameless frame often is not).
  for (QWidget* top : {window(), static_cast<QWidget*>(&listPanel), static_cast<QWidget*>(&mapPanel),
                       static_cast<QWidget*>(&controlPanel)})
    top->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void CChildView::PlaceFrame() {
  const QRect frameSkin = ComponentRect(resources, skin_component::kFrame);
  const int w = frameSkin.width(), h = frameSkin.height();
  const int mapHeight = ComponentRect(resources, skin_component::kMapPanel).height();
  // Centred with the map panel docked below, on the screen's available area
  // in logical pixels; FitOnScreen settles it once the panels exist.
  QRect area(0, 0, w, h);
  if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
  const int x = w < area.width() ? area.x() + (area.width() - w) / 2 : area.x();
  const int y = h < area.height() ? area.y() + (area.height() - h - mapHeight) / 2 : area.y();
  skinRects.baseW = w;
  skinRects.baseH = h;
  QWidget* frame = window();
  frame->setMinimumSize(w, h);
  frame->setGeometry(x, std::max(area.y(), y), w, h);
  if (frame != this) resize(w, h);
}

void CChildView::BuildControls() {
  using namespace skin_component;
  PlaceFrame();
  // Video windows at their skin rectangles, at the top of the stack.
  video0.setGeometry(ComponentRect(resources, kVideo0));
  video1.setGeometry(ComponentRect(resources, kVideo1));
  video1.raise();
  video0.raise();

  const QRect titleRect = ComponentRect(resources, kTitleBar);
  const QRect barRect = ComponentRect(resources, kBottomBar);
  const QRect subRect = ComponentRect(resources, kSubPanel, barRect.topLeft());
  const QPoint subOrigin = barRect.topLeft() + subRect.topLeft();
  skinRects.video0 = ComponentRect(resources, kVideo0);
  skinRects.bottomBar = barRect;
  skinRects.leftBorder = ComponentRect(resources, kLeftBorder);
  skinRects.rightBorder = ComponentRect(resources, kRightBorder);
  skinRects.titleBar = titleRect;
  skinRects.progress = ComponentRect(resources, kProgress, barRect.topLeft());
  skinRects.minimise = ComponentRect(resources, kMinimise, titleRect.topLeft());
  skinRects.close = ComponentRect(resources, kClose, titleRect.topLeft());
  skinRects.barChildren.clear();

  for (const ViewControlRow& row : ViewControlTable()) {
    QWidget* parent = this;
    QPoint origin;
    if (row.parent == ViewParent::TitleBar) parent = &labels[kLblTitleBar], origin = titleRect.topLeft();
    if (row.parent == ViewParent::BottomBar) parent = &labels[kLblBottomBar], origin = barRect.topLeft();
    if (row.parent == ViewParent::SubPanel) parent = &labels[kLblSubPanel], origin = subOrigin;
    const ControlDescription description{row.component, row.id, row.flags, origin, Handle(), Handle(), row.visible};
    if (row.kind == ViewControlKind::Button) {
      CButtonEx& button = buttons[row.slot];
      BuildButton(button, parent, resources, description);
      if (row.tooltip) button.setToolTip(LoadLocalString(row.tooltip, language));
    } else if (row.kind == ViewControlKind::Slider) {
      BuildSlider(sliders[row.slot], parent, resources, description);
    } else {
      CStaticEx& label = labels[row.slot];
      BuildLabel(label, parent, resources, description);
      if (row.dragType) {
        label.dragType = row.dragType;
        label.dragTarget = window();
      }
    }
    if (row.barChild) skinRects.barChildren.push_back(ComponentRect(resources, row.component, origin));
  }
  // The pause button shares the play button's place.
  buttons[kBtnPause].move(buttons[kBtnPlay].pos());
  sliders[kSliderVolume].SetRangeMax(kVolumeMax);
  sliders[kSliderVolume].SetPos(kVolumeStart);
  sliders[kSliderRate].SetRangeMax(kRateMax);
  sliders[kSliderRate].SetPos(kRateStart);
  sliders[kSliderProgress].SetRangeMax(kProgressMax);
  sliders[kSliderProgress].SetPos(0);
  for (ViewLabel readout : {kLblSpeed, kLblRate}) {
    labels[readout].fontName = "Arial Bold";
    labels[readout].textColor = kReadoutColour;
  }
  labels[kLblSpeed].fontSize = 190;
  labels[kLblSpeed].textFormat = DT_VCENTER | DT_SINGLELINE;
  labels[kLblSpeed].SetWindowText(kNoSpeed);
  labels[kLblRate].fontSize = 80;
  labels[kLblRate].textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  labels[kLblRate].SetWindowText("1x");

  CBaseWnd::SetZOrder(&labels[kLblTitleBar], &labels[kLblBottomBar], &labels[kLblLeftBorder],
                      &labels[kLblRightBorder]);
  // Speeds in km/h, here and in the control panel.
  labels[kLblKmh].show();
  labels[kLblMph].hide();
  controlPanel.KmhLabel().show();
  controlPanel.MphLabel().hide();
  BuildClipControls();
  keepAspect = 1;
  Layout();
}

void CChildView::Layout() {
  // In full screen video window 0 covers the frame.
  if (InFullScreen()) return;
  QWidget* frame = window();
  if (frame->windowState() & Qt::WindowMaximized) return;
  if (!keepAspect && skinRects.baseW == 0) return;
  const int barHeight = labels[kLblBottomBar].height();
  const ViewLayout layout = LayoutView(skinRects, width(), height(), barHeight, keepAspect != 0);
  labels[kLblBottomBar].setGeometry(layout.bottomBar);
  video0.setGeometry(layout.video0);
  video0.raise();
  video0.show();
  video1.setGeometry(layout.video1);
  video1.raise();
  video0.raise();
  video1.show();
  video1.setEnabled(false);
  std::size_t child = 0;
  for (const ViewControlRow& row : ViewControlTable()) {
    if (!row.barChild || child >= layout.barChildren.size()) continue;
    QWidget* widget = row.kind == ViewControlKind::Button  ? static_cast<QWidget*>(&buttons[row.slot])
                      : row.kind == ViewControlKind::Slider ? static_cast<QWidget*>(&sliders[row.slot])
                                                            : static_cast<QWidget*>(&labels[row.slot]);
    widget->move(layout.barChildren[child++].topLeft());
  }
  buttons[kBtnPause].move(buttons[kBtnPlay].pos());
  sliders[kSliderProgress].setGeometry(layout.progress);
  labels[kLblLeftBorder].setGeometry(layout.leftBorder);
  labels[kLblRightBorder].setGeometry(layout.rightBorder);
  labels[kLblTitleBar].setGeometry(layout.titleBar);
  buttons[kBtnMinimise].move(layout.minimise.topLeft());
  buttons[kBtnClose].move(layout.close.topLeft());
  // The frame pieces stay above the video windows.
  CBaseWnd::SetZOrder(&labels[kLblTitleBar], &labels[kLblBottomBar], &labels[kLblLeftBorder],
                      &labels[kLblRightBorder]);
  labels[kLblRightBorder].raise();
  labels[kLblLeftBorder].raise();
  labels[kLblBottomBar].raise();
  labels[kLblTitleBar].raise();
  PlaceClipControls();
}

void CChildView::resizeEvent(QResizeEvent* event) {
  MessageWidget::resizeEvent(event);
  if (keepAspect) Layout();
}

// Called for the frame's moves and resizes. A hidden panel is left where it is.
void CChildView::FollowFrame() {
  if (!keepAspect) return;
  for (CSlideSon* panel : {static_cast<CSlideSon*>(&mapPanel), static_cast<CSlideSon*>(&listPanel)})
    if (panel->isVisible()) panel->FollowFrame();
}

bool CChildView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) FollowFrame();
  // Once the frame's window is up: the panels it was placed over stay in
  // front of it.
  if (watched == window() && watched != this && event->type() == QEvent::Show)
    QMetaObject::invokeMethod(this, &CChildView::RaiseLoosePanels, Qt::QueuedConnection);
  return MessageWidget::eventFilter(watched, event);
}

bool CChildView::InFullScreen() const { return playback->InFullScreen(); }

// Null selects the built-in selectOnly, so callers of playback need no null test. The object is
// not owned, and the previous one is not shut down here. The listing keeps its own reference and
// has to be told as well.
void CChildView::SetPlayback(IViewPlayback* player) {
  playback = player ? player : &selectOnly;
  listing.SetPlayback(*playback);
}

void CChildView::SetSnapshot(IViewSnapshot* value) { snapshot = value ? value : &noSnapshot; }

void CChildView::AddPaths(const QStringList& paths) {
  // The same road as a drop: begin, each existing path, end.
  OnDropBegin(0, paths.size());
  for (const QString& path : paths) {
    struct stat st;
    if (::stat(NativePath(path).constData(), &st) != 0) continue;
    const QString absolute = AbsoluteCleanPath(path);
    OnDropItem(S_ISDIR(st.st_mode) ? 1 : 0, reinterpret_cast<LParam>(absolute.utf16()));
  }
  OnDropEnd(0, 0);
  qCDebug(lcView).noquote() << "list rows after adding" << paths.join(' ') << ":" << listPanel.Rows().RowCount();
}

void CChildView::ShowLoadingText(const QString& text) {
  // A failed load removes the dialog, and text arriving without one is dropped.
  if (!loadingDialog) return;
  // Sent rather than posted, since the pointer is good just as long as the caller's string.
  SendMessage(loadingDialog->Handle(), WM_LOADING_TEXT, 0, reinterpret_cast<LParam>(text.utf16()));
}
