/*
 * Takes the language option out of the arguments and matches its value against a small table that
 * pairs each language id with the environment values to set.
 */
#include "tool/tool_language.h"

#include "skin/local_strings.h"

namespace {

struct Language {
  std::uint16_t id;
  const char* locale;
  const char* language;
};
constexpr Language kLanguages[] = {{kLangEnglish, "en_US.UTF-8", "en"},
                                   {kLangJapanese, "ja_JP.UTF-8", "ja"},
                                   {kLangKorean, "ko_KR.UTF-8", "ko"},
                                   {kLangRussian, "ru_RU.UTF-8", "ru"}};

}  // namespace

std::optional<std::uint16_t> TakeLanguageOption(QStringList& args, QString* error) {
  const qsizetype at = args.indexOf("--language");
  if (at < 0) return UserUiLanguage();
  const QString value = at + 1 < args.size() ? args[at + 1] : QString();
  // With the option last there is no value to remove: for 3 arguments and at = 2, min(2, 1)
  // removes one.
  args.remove(at, std::min<qsizetype>(2, args.size() - at));
  for (const Language& l : kLanguages) {
    // Compared as text, so "01033" is refused.
    if (value != QString::number(l.id)) continue;
    qputenv("LC_ALL", l.locale);
    qputenv("LANGUAGE", l.language);
    return l.id;
  }
  if (error) *error = QString("--language '%1' is not 1033, 1041, 1042 or 1049").arg(value);
  return std::nullopt;
}
