#pragma once
// Full screen: the frame covers the monitor it stands on, video window 0
// covers the frame, the docked panels hide, and the control panel waits at
// the bottom of the screen. Leaving puts the frame and the panels back as
// they were. UI thread only.
#include <QList>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

class IPlayer;
class MovieWndDlg;
class PlaybackControlDialog;
class QWidget;

// The channel of no full screen.
inline constexpr std::uint16_t kNoFullScreen = 0xFFFF;

// The monitor nearest to a window: the one it overlaps most, else the one
// closest to its centre. An empty rectangle when there is no monitor.
QRect NearestScreenArea(const QRect& window, const QList<QRect>& screens);

struct FullScreenParts {
  QWidget* frame = nullptr;  // the top-level window of the main view
  MovieWndDlg* video0 = nullptr;
  MovieWndDlg* video1 = nullptr;
  PlaybackControlDialog* controlPanel = nullptr;
  QWidget* mapPanel = nullptr;
  QWidget* defogDialog = nullptr;
  QWidget* listPanel = nullptr;
  IPlayer* player = nullptr;
  std::function<void()> layout;  // the main view's Layout
  // The monitors' rectangles; the screens of the desktop when empty.
  std::function<QList<QRect>()> screens;
};

class FullScreenSwitch {
 public:
  explicit FullScreenSwitch(FullScreenParts parts) : parts(std::move(parts)) {}

  // 1 when the frame changed between normal and full screen, 0 for a channel
  // other than 0.
  int SetFullScreen(bool on, int channel);
  // Leaves full screen when a channel is in it (Esc, before a message).
  void LeaveFullScreen();
  bool Active() const { return fullScreenChannel != kNoFullScreen; }
  // The channel shown in full screen; kNoFullScreen when none.
  std::uint16_t Channel() const { return fullScreenChannel; }
  // The channel's recording is open and drawn (channel 0 only ever is).
  bool ChannelOpen(int channel) const;
  bool ChannelShowing(int channel) const;
  // Shows the control panel above the full-screen picture (the pointer is
  // in the bottom strip).
  void ShowControlPanel();
  // The pointer moved over the full-screen picture above the bottom strip.
  void PointerAboveStrip();

  // What entering saved.
  QRect SavedFrame() const { return savedFrame; }
  // The monitor nearest the frame at the last change; empty before the first.
  QRect Area() const { return area; }

 private:
  void RestoreFrameAndPanels();
  // Sets the channel and tells the control panel whether full screen is on.
  void SetChannel(std::uint16_t channel);
  QList<QRect> Screens() const;

  FullScreenParts parts;
  std::uint16_t fullScreenChannel = kNoFullScreen;
  QRect area;
  QRect savedFrame;
  QSize savedMinimumSize;  // the frame's, lifted while it covers a monitor
  bool mapWasVisible = false;
  bool defogWasVisible = false;
  bool listWasVisible = false;
};
