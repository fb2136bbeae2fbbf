#pragma once
// Failure reports of the skinned controls, in the text format of the
// program's debugging tool: "$$@@source(line)$$@@level$$@@message". They go to
// the logging category "roavix.skin"; the user never sees them.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSkinTrace)

inline constexpr int kTraceLevel = 4096;

// Formats the trace text (each step at most 255 characters) and logs it.
// Never fails the caller.
void DebugTrace(const char* source, int line, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The text DebugTrace logs, for callers that keep it.
QString LastDebugTrace();

#define SKIN_TRACE(...) DebugTrace("BaseWnd", __LINE__, kTraceLevel, __VA_ARGS__)
