// The frame and its panels placed whole on the screen at start.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/child_view.h"
#include "app/view/screen_fit.h"

namespace {

QRect AreaFor(const QRect& window) {
  QScreen* screen = QGuiApplication::screenAt(window.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// An undocked panel moved on, keeping whose place it is.
void MoveLoose(CSlideSon& panel, const QPoint& topLeft) {
  if (panel.PlacedForScreen()) panel.PlaceForScreen(topLeft);
  else panel.PlaceUndocked(topLeft);
}

}  // namespace

void CChildView::FitOnScreen(bool keepPlace) { FitFrameAndPanels(keepPlace, true); }

void CChildView::FitShownPanel() { FitFrameAndPanels(true, false); }

void CChildView::FitFrameAndPanels(bool keepPlace, bool moveLoose) {
  QWidget* frame = window();
  const QRect area = AreaFor(frame->frameGeometry());
  if (area.isEmpty() || InFullScreen()) return;
  const std::vector<CSlideSon*> all = {&listPanel, &mapPanel};
  std::vector<CSlideSon*> shown;
  for (CSlideSon* panel : all)
    if (panel->isVisible()) shown.push_back(panel);
  // Panels placed for want of room are placed again, from under the frame.
  for (CSlideSon* panel : shown)
    if (panel->PlacedForScreen()) panel->Dock();
  const bool loose = std::any_of(shown.begin(), shown.end(), [](CSlideSon* p) { return !p->Docked(); });
  if (keepPlace && loose && moveLoose) {
    // The user's own arrangement moves as one onto the screen when it fits;
    // when it does not, the panels go back under the frame and the whole is
    // placed afresh for this screen.
    QRect arrangement = frame->frameGeometry();
    for (CSlideSon* panel : shown) arrangement = arrangement.united(panel->frameGeometry());
    if (arrangement.width() <= area.width() && arrangement.height() <= area.height()) {
      const QPoint shift = KeepInside(area, arrangement).topLeft() - arrangement.topLeft();
      for (CSlideSon* panel : shown)
        if (!panel->Docked()) MoveLoose(*panel, panel->pos() + shift);
      frame->move(frame->pos() + shift);
      FollowFrame();
      if (frame->isVisible()) RaiseLoosePanels();
      return;
    }
    for (CSlideSon* panel : shown) panel->Dock();
  }
  std::vector<CSlideSon*> docked;
  std::vector<FitPanel> panels;
  for (CSlideSon* panel : shown) {
    if (!panel->Docked() || panel->dockSide != kDockBottom) continue;
    docked.push_back(panel);
    panels.push_back({panel->size(), panel->dockAlign, panel->DockOffset()});
  }
  const FitPlan plan = FitFrameOnScreen(area, frame->frameGeometry(), panels, skinRects.bottomBar.y(), keepPlace);
  // Undocked first, so that the frame's move leaves them where they are put.
  for (std::size_t i = 0; i < docked.size(); ++i)
    if (plan.undocked[i]) docked[i]->PlaceForScreen(plan.undocked[i]->topLeft());
  frame->move(plan.frame.topLeft());
  // A hidden frame reports its move only when shown: the docked panels
  // follow now.
  FollowFrame();
  // A panel left undocked before is kept whole on its screen.
  for (CSlideSon* panel : shown) {
    if (panel->Docked()) continue;
    const QRect inside = KeepInside(AreaFor(panel->frameGeometry()), panel->frameGeometry());
    if (inside.topLeft() != panel->frameGeometry().topLeft()) MoveLoose(*panel, inside.topLeft());
  }
  // Loose panels stand in front of the frame (a panel shown again raised the
  // frame over them).
  if (frame->isVisible()) RaiseLoosePanels();
}

void CChildView::RaiseLoosePanels() {
  for (CSlideSon* panel : {static_cast<CSlideSon*>(&listPanel), static_cast<CSlideSon*>(&mapPanel)})
    if (panel->isVisible() && !panel->Docked()) panel->raise();
}
