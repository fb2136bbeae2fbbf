#pragma once
// The --language option of the review sheets: 1033 English, 1041 Japanese,
// 1042 Korean, 1049 Russian; without it the environment's language is used,
// as the viewer uses it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Takes "--language N" out of args. For a given N, the process's locale
// environment is set to that language, so that everything that follows the
// user's language (the skin's progress text, the strings) follows it. The
// language in effect, or nothing with a message in error for a bad value.
std::optional<std::uint16_t> TakeLanguageOption(QStringList& args, QString* error);
