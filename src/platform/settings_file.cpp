#include "platform/settings_file.h"

#include <QStringList>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The character of a one-letter escape (\n, \t, \" ...), or 0.
char SimpleEscape(char e) {
  switch (e) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Line {
  qsizetype start = 0;
  qsizetype length = 0;
  qsizetype equals = -1;  // the first "=" outside quotes, from the start of the text
};

// The next line from `at`, white space and blank lines before it skipped, as
// are comment lines (";" first). A line ends at a line break or a ";" outside
// quotes; "\" carries the next character along, a line break too.
bool NextLine(QByteArrayView text, qsizetype& at, Line& line) {
  const qsizetype n = text.size();
  qsizetype start = at;
  while (start < n && IsSpace(text[start])) ++start;
  qsizetype i = start;
  qsizetype equals = -1;
  bool quoted = false;
  while (i < n) {
    const char c = text[i++];
    if (c == '=') {
      if (!quoted && equals < 0) equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!quoted) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < n) {
        const char next = text[i++];
        if (i < n && ((next == '\n' && text[i] == '\r') || (next == '\r' && text[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';') {
      if (i == start + 1) {
        while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
        while (i < n && IsSpace(text[i])) ++i;
        start = i;
      } else if (!quoted) {
        --i;
        break;
      }
    }
  }
  at = i;
  line = {start, i - start, equals};
  return line.length > 0;
}

QString UnescapedKey(QByteArrayView key) {
  const QString decoded = QString::fromUtf8(key);
  QString out;
  out.reserve(decoded.size());
  for (qsizetype i = 0; i < decoded.size();) {
    const QChar c = decoded[i];
    if (c == u'\\') {
      out += u'/';
      ++i;
      continue;
    }
    if (c == u'%' && i + 1 < decoded.size()) {
      qsizetype first = i + 1;
      qsizetype digits = 2;
      if (decoded[first] == u'U') {
        ++first;
        digits = 4;
      }
      if (first + digits <= decoded.size()) {
        bool ok = false;
        const ushort code = QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (ok) {
          out += QChar(code);
          i = first + digits;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

// The value's text, or its items when commas outside quotes make it a list.
bool UnescapedValue(QByteArrayView s, QString& text, QStringList& items) {
  const qsizetype n = s.size();
  bool isList = false;
  bool inQuotes = false;
  bool quotedItem = false;
  qsizetype i = 0;
  qsizetype keep = 0;  // text before this is never chopped as trailing white space
  auto skipBlanks = [&] {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto chopBlanks = [&] {
    qsizetype end = text.size();
    while (end > keep && IsBlank(text[end - 1])) --end;
    text.truncate(end);
  };
  skipBlanks();
  while (i < n) {
    const char c = s[i];
    if (c == '\\') {
      if (++i >= n) break;
      const char e = s[i++];
      if (const char plain = SimpleEscape(e)) {
        text += QLatin1Char(plain);
      } else if (e == 'x') {
        if (i < n && HexValue(s[i]) >= 0) {
          char16_t code = 0;
          while (i < n && HexValue(s[i]) >= 0) code = static_cast<char16_t>(code * 16 + HexValue(s[i++]));
          text += QChar(code);
        }
      } else if (e >= '0' && e <= '7') {
        char16_t code = static_cast<char16_t>(e - '0');
        while (i < n && s[i] >= '0' && s[i] <= '7') code = static_cast<char16_t>(code * 8 + (s[i++] - '0'));
        text += QChar(code);
      } else if (e == '\n' || e == '\r') {
        // A continued line: the break (either pair) goes.
        if (i < n && (s[i] == '\n' || s[i] == '\r') && s[i] != e) ++i;
      }
      // Any other escaped character is dropped.
      keep = text.size();
    } else if (c == '"') {
      ++i;
      quotedItem = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipBlanks();
        keep = text.size();
      }
    } else if (c == ',' && !inQuotes) {
      if (!quotedItem) chopBlanks();
      isList = true;
      items.append(text);
      text.clear();
      quotedItem = false;
      ++i;
      skipBlanks();
      keep = 0;
    } else {
      qsizetype j = i + 1;
      while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
      text += QString::fromUtf8(s.sliced(i, j - i));
      i = j;
    }
  }
  if (!quotedItem) chopBlanks();
  if (isList) items.append(text);
  return isList;
}

QVariant TextValue(const QString& s) {
  if (!s.startsWith(u'@')) return s;
  if (s.endsWith(u')')) {
    if (s.startsWith(QLatin1String("@String("))) return s.sliced(8).chopped(1);
    if (s.startsWith(QLatin1String("@ByteArray("))) return s.sliced(11).chopped(1).toLatin1();
    // Values of kinds the program never reads (pictures of data streams,
    // rectangles, ...) count as no value.
    for (const char* kind : {"@Invalid(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
      if (s.startsWith(QLatin1String(kind))) return QVariant();
    }
  }
  if (s.startsWith(QLatin1String("@@"))) return s.sliced(1);
  return s;
}

QVariant ValueOf(QByteArrayView raw) {
  QString text;
  QStringList items;
  if (!UnescapedValue(raw, text, items)) return TextValue(text);
  for (QString& item : items) {
    if (item.startsWith(QLatin1String("@@"))) item.remove(0, 1);
  }
  return items;
}

}  // namespace

QString NormalSettingsKey(const QString& key) {
  return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

SettingsValues ParseSettingsText(QByteArrayView text) {
  if (text.startsWith("\xef\xbb\xbf")) text = text.sliced(3);
  SettingsValues values;
  QString group;  // "" at the top level, else "Group/"
  qsizetype at = 0;
  Line line;
  while (NextLine(text, at, line)) {
    const QByteArrayView content = text.sliced(line.start, line.length);
    if (content.startsWith('[')) {
      qsizetype close = content.indexOf(']');
      if (close < 0) close = content.size();
      const QByteArrayView name = content.sliced(1, close - 1).trimmed();
      if (name.compare("general", Qt::CaseInsensitive) == 0)
        group.clear();
      else if (name.compare("%general", Qt::CaseInsensitive) == 0)
        group = QStringLiteral("General/");
      else
        group = UnescapedKey(name) + u'/';
      continue;
    }
    if (line.equals < 0) continue;
    const qsizetype equals = line.equals - line.start;
    // A name with an empty part ("[]", "=x", "a\\b") can never be asked for.
    const QString key = group + UnescapedKey(content.first(equals).trimmed());
    if (key.isEmpty() || NormalSettingsKey(key) != key) continue;
    values[key] = ValueOf(content.sliced(equals + 1));
  }
  return values;
}
