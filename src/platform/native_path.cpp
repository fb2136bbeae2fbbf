#include "platform/native_path.h"

#include <QDir>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;  // + byte (0x80..0xFF)
constexpr char16_t kReplacement = 0xFFFD;

// Unit i of `path` stands for a kept byte: a lone low surrogate of the kept
// range. After a high surrogate it is the second half of a character above
// U+FFFF (U+20080, say), not a byte.
bool IsKeptByte(QStringView path, qsizetype i) {
  const char16_t c = path[i].unicode();
  return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()));
}

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
int SequenceLength(const unsigned char* p, qsizetype left, char32_t* out) {
  const unsigned char b = p[0];
  int n;
  char32_t c, least;
  if (b < 0x80) {
    *out = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, c = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return n;
}

}  // namespace

QString PathFromNative(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size;) {
    char32_t c;
    const int n = SequenceLength(p + i, size - i, &c);
    if (n == 0) {
      out.append(QChar(char16_t(kKeptByteBase + p[i])));
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(c)));
      out.append(QChar(QChar::lowSurrogate(c)));
    } else {
      out.append(QChar(char16_t(c)));
    }
    i += n;
  }
  return out;
}

QString PathFromNative(const char* bytes) { return PathFromNative(QByteArray(bytes)); }

QByteArray NativePath(const QString& path) {
  if (IsTextPath(path)) return path.toUtf8();
  QByteArray out;
  out.reserve(path.size() * 3);
  qsizetype runStart = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsKeptByte(path, i)) continue;
    out += QStringView(path).mid(runStart, i - runStart).toUtf8();
    if (i < path.size()) out += char(path[i].unicode() - kKeptByteBase);
    runStart = i + 1;
  }
  return out;
}

QString DisplayPath(const QString& path) {
  QString out = path;
  for (qsizetype i = 0; i < out.size(); ++i)
    if (IsKeptByte(path, i)) out[i] = QChar(kReplacement);
  return out;
}

bool IsTextPath(const QString& path) {
  for (qsizetype i = 0; i < path.size(); ++i)
    if (IsKeptByte(path, i)) return false;
  return true;
}

QStringList NativeArguments(int argc, char** argv, int from) {
  QStringList out;
  for (int i = from; i < argc; ++i) out << PathFromNative(argv[i]);
  return out;
}

QString AbsoluteCleanPath(const QString& path) {
  if (path.startsWith('/')) return QDir::cleanPath(path);
  char here[PATH_MAX];
  const QString base = ::getcwd(here, sizeof here) ? PathFromNative(here) : QString("/");
  return QDir::cleanPath(base + '/' + path);
}
