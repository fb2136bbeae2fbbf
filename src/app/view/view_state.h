#pragma once
// What the viewer remembers between runs, in the settings file's group
// State: the sound, the speed unit, the last folder opened, the panels, the
// list's trip toggle and the window's place. Nothing here changes how a recording plays. Every
// value is checked on reading: one that is missing, malformed or out of
// range gives its default. Widget-free.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <optional>

inline constexpr const char* kStateGroup = "State";

struct ViewState {
  int volume = 50;  // 0..128
  bool muted = false;
  bool mph = false;
  QString lastFolder;      // an existing folder, or empty
  QString snapshotFolder;  // an existing folder, or empty
  bool listShown = true;
  bool mapShown = true;
  bool tripsShown = false;  // the list's rows grouped into trips
  // Where an undocked panel stood; none when docked.
  std::optional<QPoint> listPosition;
  std::optional<QPoint> mapPosition;
  std::optional<QPoint> windowPosition;
};

// The values as the group holds them (texts), checked. sizes give the
// window's and the panels' sizes: a place is kept only where that much of
// the window stays on one of the screens.
struct StateSizes {
  QSize window, list, map;
};
ViewState CheckedViewState(const QVariantMap& stored, const QList<QRect>& screens, const StateSizes& sizes);
QVariantMap StoredViewState(const ViewState& state);

// A window of `size` at `topLeft` can be grabbed: its top edge lies on a
// screen and enough of it (kMinimumOnScreen) is visible there.
bool PlaceOnAScreen(const QPoint& topLeft, const QSize& size, const QList<QRect>& screens);
inline constexpr int kMinimumOnScreen = 64;

// The settings file: read and checked / written in one rewrite / forgotten.
ViewState ReadViewState(const QList<QRect>& screens, const StateSizes& sizes);
void WriteViewState(const ViewState& state);
void ForgetViewState();
