#pragma once
// The localized strings: numbered texts in four languages, and picture 327,
// kept in the string bundle beside the program (a Qt binary resource file).
#include <QByteArray>
#include <QString>
#include <cstdint>

// Language ids of the string tables.
inline constexpr std::uint16_t kLangEnglish = 1033;
inline constexpr std::uint16_t kLangJapanese = 1041;
inline constexpr std::uint16_t kLangKorean = 1042;
inline constexpr std::uint16_t kLangRussian = 1049;

// The bundle's file name, beside the program.
QString StringBundleFileName();

// Loads the bundle from a file once at start. False when it is missing, is
// not a regular file, is larger than kStringBundleLimit, is not a resource
// file or holds no string table; then nothing is loaded and *error says why.
bool LoadStringBundle(const QString& path, QString* error = nullptr);
// Strings and one picture: a few hundred kilobytes at most.
inline constexpr std::int64_t kStringBundleLimit = 16 * 1024 * 1024;
// Frees the bundle (end of the program); later lookups give empty texts.
void UnloadStringBundle();
bool StringBundleLoaded();

// String `number` in `language`; empty when the bundle or the entry is missing.
// Call from the UI thread.
QString LoadLocalString(int number, std::uint16_t language);

// Picture `number` of the bundle (PNG bytes), empty when missing.
QByteArray LoadBundlePicture(int number);

// The user-interface language for a locale name such as "ja_JP.UTF-8" or
// "ru-RU": Japanese 1041, Korean 1042, Russian 1049, every other language 1033.
std::uint16_t UiLanguageForLocale(const QString& localeName);
// The same for the user's default user-interface language.
std::uint16_t UserUiLanguage();
