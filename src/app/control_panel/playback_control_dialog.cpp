#include "app/control_panel/playback_control_dialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/message_ids.h"
#include "skin/controls/control_factory.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"

namespace {

struct ButtonRow {
  std::int32_t component;
  int id;
  std::uint32_t flags;
};
constexpr std::uint32_t kButtonFlags = SKIN_HOVER | BTN_SHAPED;
constexpr ButtonRow kButtons[PlaybackControlDialog::kButtonCount] = {
    {skin_component::kPanelPrevious, ID_PANEL_PREVIOUS, kButtonFlags},
    {skin_component::kPanelPlay, ID_PANEL_PLAY, kButtonFlags},
    {skin_component::kPanelPause, ID_PANEL_PAUSE, kButtonFlags},
    {skin_component::kPanelStop, ID_PANEL_STOP, kButtonFlags},
    {skin_component::kPanelStep, ID_PANEL_STEP, kButtonFlags | BTN_REPEAT},
    {skin_component::kPanelNext, ID_PANEL_NEXT, kButtonFlags},
    {skin_component::kPanelSnapshotMenu, ID_PANEL_SNAPSHOT_MENU, kButtonFlags},
    {skin_component::kPanelDefog, ID_PANEL_DEFOG, kButtonFlags},
};
constexpr std::uint32_t kSliderFlags = SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND;
// The text colour of the speed and rate labels (red in the lowest byte).
constexpr ColorRef kLabelColour = 0xFFEC8D;

}  // namespace

PlaybackControlDialog::PlaybackControlDialog(QWidget* owner)
    : MessageWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      timers(this, [this](std::uint32_t) { OnAutoHideTimer(); }) {
  setObjectName("PlaybackControlDialog");
  setMouseTracking(true);
  // Showing the panel leaves the active window active, so it does not take the keyboard away by
  // appearing.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAcceptDrops(true);
}

PlaybackControlDialog::~PlaybackControlDialog() = default;

void PlaybackControlDialog::Build(WindowHandle viewHandle, ResStorage& skin, QSize screen) {
  view = viewHandle;
  storage = &skin;
  const QRect panel = ComponentRect(skin, skin_component::kPanelBackground);
  const QPoint origin = panel.topLeft();
  setGeometry((screen.width() - panel.width()) / 2, screen.height() - panel.height(), panel.width(), panel.height());

  for (int i = 0; i < kButtonCount; ++i)
    BuildButton(buttons[i], this, skin, {kButtons[i].component, kButtons[i].id, kButtons[i].flags, origin,
                                         Handle(), view});
  BuildLabel(background, this, skin, {skin_component::kPanelBackground, ID_PANEL_BACKGROUND, 0, origin, Handle(), view});
  // The background is created after the buttons: under Qt a later sibling
  // lies on top, so it goes to the bottom of the stack.
  background.lower();

  // The background covers the whole panel: its children take the same origin.
  BuildSlider(volume, &background, skin, {skin_component::kPanelVolume, ID_PANEL_VOLUME, kSliderFlags, origin, Handle(), view});
  volume.SetRangeMax(128);
  volume.SetPos(50);
  BuildSlider(rate, &background, skin, {skin_component::kPanelRate, ID_PANEL_RATE, kSliderFlags, origin, Handle(), view},
              skin_component::kRate);
  rate.SetRangeMax(6);
  rate.SetPos(3);
  BuildSlider(progress, &background, skin,
              {skin_component::kPanelProgress, ID_PANEL_PROGRESS, kSliderFlags, origin, Handle(), view});
  progress.SetRangeMax(100);
  progress.SetPos(50);

  BuildLabel(speedLabel, &background, skin,
             {skin_component::kPanelSpeedText, ID_PANEL_SPEED_TEXT, LBL_TEXT | SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND, origin,
              Handle(), view});
  speedLabel.fontName = "Arial Bold";
  speedLabel.fontSize = 190;
  speedLabel.textColor = kLabelColour;
  speedLabel.textFormat = DT_VCENTER | DT_SINGLELINE;
  speedLabel.SetWindowText("    ---");
  BuildLabel(kmhLabel, &background, skin, {skin_component::kPanelKmh, ID_PANEL_KMH, 0, origin, Handle(), view});
  BuildLabel(mphLabel, &background, skin, {skin_component::kPanelMph, ID_PANEL_MPH, 0, origin, Handle(), view});
  BuildLabel(rateLabel, &background, skin, {skin_component::kPanelRateText, ID_PANEL_RATE_TEXT, LBL_TEXT, origin, Handle(), view});
  rateLabel.fontName = "Arial Bold";
  rateLabel.fontSize = 80;
  rateLabel.textColor = kLabelColour;
  rateLabel.textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  rateLabel.SetWindowText("1x");

  using A = PanelAnchor;
  const std::pair<QWidget*, PanelAnchor> anchors[] = {
      {&background, A::Stretch}, {&progress, A::Stretch}, {&speedLabel, A::Left}, {&kmhLabel, A::Left},
      {&mphLabel, A::Left},      {&volume, A::Right},     {&rate, A::Right},      {&rateLabel, A::Right}};
  fitted.clear();
  fittedItems.clear();
  for (const auto& [control, anchor] : anchors) {
    fitted.push_back(control);
    fittedItems.push_back({control->geometry(), anchor});
  }
  for (CButtonEx& button : buttons) {
    fitted.push_back(&button);
    fittedItems.push_back({button.geometry(), A::Centre});
  }
  // Moves over any control restart the countdown; keys of any control are
  // the panel's.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setMouseTracking(true);
  }
  hide();
}

void PlaybackControlDialog::PlaceForFullScreen() {
  if (!storage) return;
  const QRect panel = ComponentRect(*storage, skin_component::kPanelBackground);
  const QScreen* screen = QGuiApplication::screenAt(fullScreenArea.center());
  const QRect place = FullScreenPanelRect(fullScreenArea, panel.size(), screen ? screen->devicePixelRatio() : 1.0);
  setGeometry(place);
  FitControls(place.width());
}

void PlaybackControlDialog::FitControls(int width) {
  if (!storage) return;
  const int skinWidth = ComponentRect(*storage, skin_component::kPanelBackground).width();
  const ControlPanelLayout layout = LayOutControlPanel(fittedItems, skinWidth, width);
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    // Buttons and the other fixed controls keep the size of their images.
    if (fittedItems[i].anchor == PanelAnchor::Stretch)
      fitted[i]->setGeometry(layout.places[i]);
    else
      fitted[i]->move(layout.places[i].topLeft());
  }
  background.SetBackdrop(layout.fillColumn, layout.backdrop);
}

void PlaybackControlDialog::SetSpeedValue(int value) {
  speedValue = value;
  speedLabel.SetWindowText(value < 0 ? QStringLiteral("    ---") : QString::asprintf("    %d", value));
  speedLabel.update();
}

void PlaybackControlDialog::RestartAutoHide() { timers.SetTimer(kAutoHideTimer, kAutoHideMs); }

void PlaybackControlDialog::PointerOver() {
  pointerOver = true;
  if (isVisible()) RestartAutoHide();
}

void PlaybackControlDialog::PointerLeft() {
  if (!pointerOver || !isVisible()) return;
  pointerOver = false;
  RestartAutoHide();
}

bool PlaybackControlDialog::PointerInUse(const QPoint& cursor) const {
  return cursor.y() >= fullScreenArea.top() + fullScreenArea.height() - kBottomStrip ||
         frameGeometry().contains(cursor);
}

void PlaybackControlDialog::OnAutoHideTimer() {
  // A pointer resting where the panel is used keeps it; the next check
  // comes a full period later.
  const QPoint cursor = cursorPos ? cursorPos() : QCursor::pos();
  if (PointerInUse(cursor)) return;
  timers.KillTimer(kAutoHideTimer);
  hide();
}

void PlaybackControlDialog::showEvent(QShowEvent* event) {
  MessageWidget::showEvent(event);
  // Shown because the pointer reached the bottom strip.
  pointerOver = true;
  RestartAutoHide();
}

void PlaybackControlDialog::hideEvent(QHideEvent* event) {
  // Covers hiding by other code too, where OnAutoHideTimer has not stopped the timer.
  timers.KillTimer(kAutoHideTimer);
  MessageWidget::hideEvent(event);
}

std::intptr_t PlaybackControlDialog::OnWindowMessage(int id, WParam wParam, LParam lParam) {
  if (id == WM_COMMAND && wParam >= kPanelIdFirst && wParam <= kPanelIdLast) {
    if (isVisible()) RestartAutoHide();
    const int command = static_cast<int>(wParam);
    if (command >= ID_PANEL_PREVIOUS && command <= ID_PANEL_DEFOG && onCommand) onCommand(command);
    return 0;
  }
  if (id == WM_HSCROLL) {
    ForwardScroll(wParam, lParam);
    return 0;
  }
  return MessageWidget::OnWindowMessage(id, wParam, lParam);
}

void PlaybackControlDialog::ForwardScroll(WParam wParam, LParam source) {
  // The view handles them as if its own slider had moved.
  const int code = static_cast<int>(wParam & 0xFFFF);
  const auto from = static_cast<WindowHandle>(source);
  WindowHandle target = 0;
  // Progress and volume are passed on once, when the scroll ends, while rate also follows the
  // thumb during the drag. Other codes, and sliders whose view handle is still 0, leave target at
  // 0 and send nothing. wParam goes out unchanged; lParam alone is swapped for the view's slider.
  if (from == progress.Handle() && code == SB_ENDSCROLL) target = viewProgress;
  else if (from == volume.Handle() && code == SB_ENDSCROLL) target = viewVolume;
  else if (from == rate.Handle() && (code == SB_THUMBTRACK || code == SB_ENDSCROLL)) target = viewRate;
  if (target && view) SendMessage(view, WM_HSCROLL, wParam, static_cast<LParam>(target));
}

bool PlaybackControlDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) PointerOver();
  // Only the panel's own window is left for the screen; its controls are
  // left for the panel.
  if (event->type() == QEvent::Leave && watched == this) PointerLeft();
  if (HandleKey(event)) return true;
  return MessageWidget::eventFilter(watched, event);
}

bool PlaybackControlDialog::HandleKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool press = event->type() == QEvent::KeyPress;
  if (press && key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)) {
    if (onCloseProgram) onCloseProgram();
    return true;
  }
  if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape))
    return true;
  if (press || key->isAutoRepeat()) return false;
  if (key->key() == Qt::Key_Space) {
    if (view) SendMessage(view, WM_TOGGLE_PLAY);
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    if (inFullScreen && onLeaveFullScreen) onLeaveFullScreen();
    return true;
  }
  return false;
}

void PlaybackControlDialog::SetViewSliders(WindowHandle progressHandle, WindowHandle volumeHandle,
                                           WindowHandle rateHandle) {
  viewProgress = progressHandle;
  viewVolume = volumeHandle;
  viewRate = rateHandle;
}
