/*
 * Plain numbers shared by the control table and the code that handles the view's commands and
 * timers; some are written out a second time elsewhere, so a change here has to be made there too.
 */
#pragma once
// The main view's command, timer and skin component numbers.
#include <cstdint>

enum ViewCommand : int {
  ID_CLOSE = 20001,
  ID_MINIMIZE = 20002,
  ID_VOLUME = 20004,
  ID_SHOW_LIST = 20006,
  ID_PREVIOUS = 20007,
  ID_PLAY = 20008,
  ID_PAUSE = 20009,
  ID_STOP = 20010,
  ID_NEXT = 20011,
  ID_STEP = 20012,
  ID_SNAPSHOT_MENU = 20013,
  ID_MAP = 20015,
  ID_DEFOG = 20016,
  ID_PROGRESS = 20017,
  ID_SPEED = 20018,
  // Equal to the constants in SnapshotController, which the snapshot menu stores in its actions.
  ID_SAVE_SNAPSHOT = 32779,
  ID_PRINT_SNAPSHOT = 32780,
};

enum ViewTimer : std::uint32_t {
  TIMER_PLAYBACK_TICK = 0x20000001,
  TIMER_SHOW_MAP = 0x20000006,
  TIMER_SHOW_LIST = 0x20000007,
  TIMER_KEEP_AWAKE = 0x20000012,
};

// Skin components of the main view.
namespace view_component {
inline constexpr std::int32_t kFrame = 0x1000001e;
inline constexpr std::int32_t kVideo0 = 0x1000001b;
inline constexpr std::int32_t kVideo1 = 0x1000001c;
// From here to kProgress the numbers repeat the component column of the control table; the two
// must agree to mean the same skin part.
inline constexpr std::int32_t kTitleBar = 0x10000016;
inline constexpr std::int32_t kClose = 0x10000002;
inline constexpr std::int32_t kMinimise = 0x10000003;
inline constexpr std::int32_t kLeftBorder = 0x10000017;
inline constexpr std::int32_t kRightBorder = 0x10000019;
inline constexpr std::int32_t kBottomBar = 0x1000001a;
inline constexpr std::int32_t kSubPanel = 0x1000000a;
inline constexpr std::int32_t kProgress = 0x10000015;
inline constexpr std::int32_t kMapPanel = 0x10000027;
inline constexpr std::int32_t kListPanel = 0x100000cd;
}  // namespace view_component
