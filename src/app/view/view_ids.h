#pragma once
// The main view's timer numbers; its commands are in platform/command_ids.h.
#include <cstdint>

#include "platform/command_ids.h"

enum ViewTimer : std::uint32_t {
  TIMER_PLAYBACK_TICK = 0x20000001,
  TIMER_SHOW_MAP = 0x20000006,
  TIMER_SHOW_LIST = 0x20000007,
  TIMER_KEEP_AWAKE = 0x20000012,
};
