#include "app/view/view_state_keeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include "app/child_view.h"
#include "app/playback/playback_controller.h"
#include "app/video/full_screen.h"

namespace {

QList<QRect> Screens() {
  QList<QRect> out;
  for (const QScreen* screen : QGuiApplication::screens()) out << screen->availableGeometry();
  return out;
}

}  // namespace

ViewStateKeeper::ViewStateKeeper(CChildView& owner, PlaybackController& playback, const FullScreenSwitch& switcher)
    : view(owner), controller(playback), fullScreen(switcher) {
  saveTimer.setSingleShot(true);
  saveTimer.setInterval(kSaveDelayMs);
  connect(&saveTimer, &QTimer::timeout, this, &ViewStateKeeper::Save);
  state = ReadViewState(Screens(), {view.window()->size(), view.ListPanel().size(), view.MapPanel().size()});
  Apply();
  controller.onRememberedChange = [this] { SaveSoon(); };
  view.onLastFolderChanged = [this] { SaveSoon(); };
  if (QToolButton* trips = view.ListPanel().TripsButton())
    connect(trips, &QToolButton::toggled, this, [this] { SaveSoon(); });
  for (QWidget* watched : {view.window(), static_cast<QWidget*>(&view.ListPanel()),
                           static_cast<QWidget*>(&view.MapPanel())})
    watched->installEventFilter(this);
}

ViewStateKeeper::~ViewStateKeeper() {
  for (QWidget* watched : {view.window(), static_cast<QWidget*>(&view.ListPanel()),
                           static_cast<QWidget*>(&view.MapPanel())})
    watched->removeEventFilter(this);
  controller.onRememberedChange = nullptr;
  view.onLastFolderChanged = nullptr;
  Save();
}

void ViewStateKeeper::Apply() {
  applying = true;
  controller.SetVolume(state.volume);
  if (state.muted) controller.ToggleMute();
  controller.SetSpeedUnit(state.mph ? SpeedUnit::Mph : SpeedUnit::Kmh);
  view.SetLastFolder(state.lastFolder);
  if (state.windowPosition) view.window()->move(*state.windowPosition);
  // The panels were built shown, docked unless the screen had no room: a
  // panel remembered docked goes back under the frame before it is fitted.
  if (state.listPosition) view.ListPanel().PlaceUndocked(*state.listPosition);
  else view.ListPanel().Dock();
  if (state.mapPosition) view.MapPanel().PlaceUndocked(*state.mapPosition);
  else view.MapPanel().Dock();
  if (!state.listShown) {
    view.ListPanel().hide();
    view.Button(kBtnShowList).show();
  }
  if (!state.mapShown) view.MapPanel().hide();
  view.FitOnScreen(state.windowPosition.has_value());
  if (state.tripsShown) view.ListPanel().ShowTrips(true);
  applying = false;
}

void ViewStateKeeper::Collect() {
  state.volume = controller.RememberedVolume();
  state.muted = controller.Muted();
  state.mph = controller.Unit() == SpeedUnit::Mph;
  state.lastFolder = view.LastFolder();
  state.tripsShown = view.ListPanel().TripsShown();
  // Full screen and a minimised frame hide the panels for a while: what
  // they were before stays remembered.
  QWidget* frame = view.window();
  if (fullScreen.Active() || frame->isMinimized() || !frame->isVisible()) return;
  state.listShown = view.ListPanel().isVisible();
  state.mapShown = view.MapPanel().isVisible();
  // A panel undocked only because the screen had no room under the frame
  // is remembered docked: a larger screen takes it back under the frame.
  auto place = [](const CSlideSon& panel) -> std::optional<QPoint> {
    if (panel.Docked() || panel.PlacedForScreen() || !panel.isVisible()) return std::nullopt;
    return panel.pos();
  };
  if (state.listShown) state.listPosition = place(view.ListPanel());
  if (state.mapShown) state.mapPosition = place(view.MapPanel());
  if (!frame->isMaximized()) state.windowPosition = frame->pos();
}

void ViewStateKeeper::Save() {
  saveTimer.stop();
  Collect();
  WriteViewState(state);
}

void ViewStateKeeper::SetSnapshotFolder(const QString& folder) {
  state.snapshotFolder = folder;
  SaveSoon();
}

void ViewStateKeeper::SaveSoon() {
  if (!applying) saveTimer.start();
}

bool ViewStateKeeper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
      SaveSoon();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
