#pragma once
// Process-wide values set once at start and read by several parts.
#include <cstdint>

struct ScreenSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Primary screen, read at process start.
extern ScreenSize screenSize;
