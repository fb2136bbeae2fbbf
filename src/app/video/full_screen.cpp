#include "app/video/full_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/control_panel/playback_control_dialog.h"
#include "app/playback/player.h"
#include "app/video/movie_wnd_dlg.h"

QRect NearestScreenArea(const QRect& window, const QList<QRect>& screens) {
  QRect best;
  long long bestOverlap = 0;
  for (const QRect& screen : screens) {
    const QRect common = screen.intersected(window);
    // Multiplied as 64-bit, so a large area cannot overflow int.
    const long long overlap = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
    if (overlap > bestOverlap) {
      bestOverlap = overlap;
      best = screen;
    }
  }
  if (bestOverlap > 0) return best;
  long long bestDistance = -1;
  const QPoint centre = window.center();
  for (const QRect& screen : screens) {
    // Distance to the nearest edge, 0 when the centre lies between them: for a screen from 0 to
    // 1919, a centre at 2000 gives max(-2000, 0, 81) = 81.
    const int dx = std::max({screen.left() - centre.x(), 0, centre.x() - screen.right()});
    const int dy = std::max({screen.top() - centre.y(), 0, centre.y() - screen.bottom()});
    const long long distance = 1LL * dx * dx + 1LL * dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = screen;
    }
  }
  return best;
}

QList<QRect> FullScreenSwitch::Screens() const {
  if (parts.screens) return parts.screens();
  QList<QRect> out;
  for (const QScreen* screen : QGuiApplication::screens()) out << screen->geometry();
  return out;
}

int FullScreenSwitch::SetFullScreen(bool on, int channel) {
  area = NearestScreenArea(parts.frame->frameGeometry(), Screens());
  parts.controlPanel->SetFullScreenArea(area);
  if (channel != 0) return 0;

  parts.video0->fullScreen = on ? 1 : 0;
  if (!parts.player->IsOpen()) {
    parts.controlPanel->hide();
    SetChannel(kNoFullScreen);
    RestoreFrameAndPanels();
    return 1;
  }
  if (!on) {
    SetChannel(kNoFullScreen);
    parts.player->FullScreenChanged(false);
    parts.controlPanel->hide();
    RestoreFrameAndPanels();
    parts.video0->update();
    return 1;
  }

  SetChannel(0);
  parts.player->FullScreenChanged(true);
  // Entering again while in full screen keeps the first rectangle: that is
  // where leaving goes.
  const bool entering = savedFrame.isNull();
  if (entering) {
    savedFrame = parts.frame->geometry();
    // A monitor smaller than the frame's least size is still covered.
    savedMinimumSize = parts.frame->minimumSize();
    parts.frame->setMinimumSize(0, 0);
  }
  parts.controlPanel->PlaceForFullScreen();
  parts.frame->setGeometry(area);
  parts.frame->raise();
  parts.video0->setGeometry(0, 0, area.width(), area.height());
  parts.video0->raise();
  parts.video1->hide();
  auto remember = [entering](QWidget* panel, bool& visible) {
    if (entering) visible = panel && panel->isVisible();
    if (panel) panel->hide();
  };
  remember(parts.mapPanel, mapWasVisible);
  remember(parts.defogDialog, defogWasVisible);
  remember(parts.listPanel, listWasVisible);
  parts.video0->update();
  return 1;
}

void FullScreenSwitch::SetChannel(std::uint16_t channel) {
  fullScreenChannel = channel;
  parts.controlPanel->SetInFullScreen(channel != kNoFullScreen);
}

bool FullScreenSwitch::ChannelOpen(int channel) const { return channel == 0 && parts.player->IsOpen(); }

bool FullScreenSwitch::ChannelShowing(int channel) const {
  return ChannelOpen(channel) && parts.player->ShowsOnPrimary();
}

void FullScreenSwitch::ShowControlPanel() {
  parts.controlPanel->show();
  parts.controlPanel->raise();
  parts.controlPanel->PointerOver();
}

void FullScreenSwitch::PointerAboveStrip() { parts.controlPanel->PointerLeft(); }

void FullScreenSwitch::LeaveFullScreen() {
  if (fullScreenChannel == 0 || fullScreenChannel == 1) SetFullScreen(false, fullScreenChannel);
}

void FullScreenSwitch::RestoreFrameAndPanels() {
  // Nothing to put back when full screen was never entered.
  if (savedFrame.isNull()) return;
  // The panels first: shown again, the docked ones follow the frame back
  // from under the monitor's bottom edge.
  auto restore = [](QWidget* panel, bool visible) {
    if (panel) panel->setVisible(visible);
  };
  restore(parts.mapPanel, mapWasVisible);
  restore(parts.defogDialog, defogWasVisible);
  restore(parts.listPanel, listWasVisible);
  parts.frame->setMinimumSize(savedMinimumSize);
  parts.frame->setGeometry(savedFrame);
  // Marks the saved state as used, so the next entry saves afresh.
  savedFrame = QRect();
  if (parts.layout) parts.layout();
  parts.video1->show();
  if (parts.defogDialog && defogWasVisible) parts.defogDialog->raise();
  parts.frame->raise();
}
