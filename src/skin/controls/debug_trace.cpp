#include "skin/controls/debug_trace.h"

#include <QMutex>
#include <cstdarg>
#include <cstdio>
#include <string>

Q_LOGGING_CATEGORY(lcSkinTrace, "roavix.skin")

namespace {

constexpr std::size_t kTraceChars = 256;  // 255 characters and the end

QMutex lastTraceLock;
QString lastTrace;  // guarded by lastTraceLock

// The caller's format goes in verbatim: '%' from the source name would
// otherwise become a conversion of the second step.
std::string EscapePercent(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    out += *p;
    if (*p == '%') out += '%';
  }
  return out;
}

}  // namespace

void DebugTrace(const char* source, int line, int level, const char* format, ...) {
  char pattern[kTraceChars];
  std::snprintf(pattern, sizeof pattern, "$$@@%s(%d)$$@@%d$$@@%s", EscapePercent(source).c_str(),
                line, level, format);
  char text[kTraceChars];
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, pattern, args);
#pragma GCC diagnostic pop
  va_end(args);
  const QString message = QString::fromLocal8Bit(text);
  {
    QMutexLocker lock(&lastTraceLock);
    lastTrace = message;
  }
  qCDebug(lcSkinTrace).noquote() << message;
}

QString LastDebugTrace() {
  QMutexLocker lock(&lastTraceLock);
  return lastTrace;
}
