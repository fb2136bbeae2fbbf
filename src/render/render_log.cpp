/*
 * Writes tagged result codes through stdio, with the Qt category serving only as an on/off switch.
 */
#include "render/render_log.h"

#include <cstdio>

Q_LOGGING_CATEGORY(renderLog, "roavix.render", QtInfoMsg)

void RenderDiagnostic(const char* tag, unsigned result) {
  if (!renderLog().isDebugEnabled()) return;
  std::printf("%s hr = 0x%08X\n", tag, result);
  std::fflush(stdout);
}
