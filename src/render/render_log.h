#pragma once
// The renderer's diagnostics: one "TAG hr = 0x%08X" line on the standard
// output for each result of the renderer's set-up and rebuilds. Silent
// unless the category "roavix.render" is enabled for debug, for example
// with QT_LOGGING_RULES="roavix.render.debug=true" (roavix-tool play
// --verbose enables it).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(renderLog)

void RenderDiagnostic(const char* tag, unsigned result);
