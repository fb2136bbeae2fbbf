#include "skin/local_strings.h"

#include <QFile>
#include <QLocale>
#include <QResource>
#include <QStringList>
#include <map>

#include "platform/regular_file.h"

namespace {

// Each table is a UTF-8 text ":/strings/<language>.txt" with one entry per
// line: the number, a tab, the text; "\n" and "\\" are escapes.
struct Bundle {
  QString path;     // the file it was read from; empty when none is loaded
  QByteArray data;  // the file's bytes, registered as a resource while loaded
  std::map<std::uint16_t, std::map<int, QString>> tables;
};

Bundle bundle;

QString Unescape(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    // One pass from left to right, so an escaped backslash followed by n stays a backslash and an
    // n. Unknown escapes give the character itself, and a lone backslash at the end is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const QChar next = text[++i];
      out += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<int, QString> ReadTable(const QString& resource) {
  std::map<int, QString> table;
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return table;
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  for (const QString& line : lines) {
    const int tab = line.indexOf('\t');
    // Skips lines without a tab, with nothing before it, or starting with "#".
    if (tab <= 0 || line.startsWith('#')) continue;
    bool ok = false;
    const int number = line.left(tab).toInt(&ok);
    // A number that occurs twice keeps its last text.
    if (ok) table[number] = Unescape(line.mid(tab + 1));
  }
  return table;
}

// What Qt's resource reader checks of a file before it registers one: the
// header ("qres", a version of 1 to 3, the offsets of the tree, the data and
// the names, big-endian, and from version 3 on the flags) with every offset
// inside the file. Qt does not
// check a resource held in memory, so this is done here.
bool IsResourceData(const QByteArray& data) {
  constexpr qsizetype kHeaderSize = 20;
  if (data.size() < kHeaderSize || !data.startsWith("qres")) return false;
  auto at = [&data](int offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  };
  const std::uint32_t version = at(4);
  if (version < 1 || version > 3) return false;
  if (version == 3 && data.size() < kHeaderSize + 4) return false;  // and the flags
  for (int offset : {8, 12, 16}) {
    if (at(offset) >= static_cast<std::uint32_t>(data.size())) return false;
  }
  return true;
}

const uchar* ResourceBytes(const QByteArray& data) { return reinterpret_cast<const uchar*>(data.constData()); }

}  // namespace

QString StringBundleFileName() { return QStringLiteral("RoavixRes.rcc"); }

bool LoadStringBundle(const QString& path, QString* error) {
  UnloadStringBundle();
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    bundle = Bundle{};
    return false;
  };
  QString why;
  auto data = ReadRegularFile(path, kStringBundleLimit, &why);
  if (!data) return fail(why);
  if (!IsResourceData(*data)) return fail(QStringLiteral("not a resource file"));
  // Read from the bytes kept here: the file is never opened again.
  bundle.data = std::move(*data);
  if (!QResource::registerResource(ResourceBytes(bundle.data))) return fail(QStringLiteral("not a resource file"));
  for (std::uint16_t lang : {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian}) {
    auto table = ReadTable(QString(":/strings/%1.txt").arg(lang));
    if (!table.empty()) bundle.tables[lang] = std::move(table);
  }
  if (bundle.tables.empty()) {
    QResource::unregisterResource(ResourceBytes(bundle.data));
    return fail(QStringLiteral("holds no string table"));
  }
  bundle.path = path;
  return true;
}

void UnloadStringBundle() {
  if (!bundle.path.isEmpty()) QResource::unregisterResource(ResourceBytes(bundle.data));
  bundle = Bundle{};
}

bool StringBundleLoaded() { return !bundle.path.isEmpty(); }

QString LoadLocalString(int number, std::uint16_t language) {
  auto table = bundle.tables.find(language);
  // A missing language gives an empty text; there is no fallback to English.
  if (table == bundle.tables.end()) return {};
  auto entry = table->second.find(number);
  return entry == table->second.end() ? QString() : entry->second;
}

QByteArray LoadBundlePicture(int number) {
  // Resource paths are shared by the whole program, so this keeps the lookup to times when a
  // bundle is loaded.
  if (!StringBundleLoaded()) return {};
  QFile file(QString(":/PNG/%1.png").arg(number));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint16_t UiLanguageForLocale(const QString& localeName) {
  // Only the language part counts: "ja", "ja_JP", "ja-JP", "ja_JP.UTF-8@x".
  const QString language = localeName.section('.', 0, 0).section('@', 0, 0)
                               .section('_', 0, 0).section('-', 0, 0).toLower();
  if (language == "ja") return kLangJapanese;
  if (language == "ko") return kLangKorean;
  if (language == "ru") return kLangRussian;
  return kLangEnglish;
}

std::uint16_t UserUiLanguage() {
  const QStringList languages = QLocale::system().uiLanguages();
  // Only the first preferred language counts: "en-GB" before "ja-JP" gives English.
  return UiLanguageForLocale(languages.isEmpty() ? QLocale::system().name() : languages.first());
}
