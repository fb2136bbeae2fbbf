/*
 * Registers a Qt resource file and copies its string tables into memory, so that string lookups
 * become two map searches without file access. Pictures are read from the registered resource on
 * each request. The stored path doubles as the loaded flag and is set only once at least one table
 * has entries. Loading starts by unloading, so a failed load also drops the earlier bundle.
 */
#include "skin/local_strings.h"

#include <QFile>
#include <QLocale>
#include <QResource>
#include <QStringList>
#include <map>

namespace {

// Each table is a UTF-8 text ":/strings/<language>.txt" with one entry per
// line: the number, a tab, the text; "\n" and "\\" are escapes.
struct Bundle {
  QString path;  // registered resource file; empty when none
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

}  // namespace

QString StringBundleFileName() { return QStringLiteral("RoavixRes.rcc"); }

bool LoadStringBundle(const QString& path) {
  UnloadStringBundle();
  if (!QResource::registerResource(path)) return false;
  for (std::uint16_t lang : {kLangEnglish, kLangJapanese, kLangKorean, kLangRussian}) {
    auto table = ReadTable(QString(":/strings/%1.txt").arg(lang));
    if (!table.empty()) bundle.tables[lang] = std::move(table);
  }
  if (bundle.tables.empty()) {
    // Undone here because the path is not stored yet, so UnloadStringBundle would not unregister
    // it.
    QResource::unregisterResource(path);
    return false;
  }
  bundle.path = path;
  return true;
}

void UnloadStringBundle() {
  // Qt needs the same path that was registered, so this must come before the bundle is reset.
  if (!bundle.path.isEmpty()) QResource::unregisterResource(bundle.path);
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
