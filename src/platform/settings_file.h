#pragma once
// The settings file's text, in the INI form that Qt's settings store writes
// and users edit by hand:
//
//   [Settings]
//   SystemColor\clrBase=13158600
//   Map\tileUrl="/home/me/tiles"   ; a comment
//
// "[General]" (any case) is the top level and "[%General]" a group named
// "General"; "\" in a name is the group separator and %XX / %UXXXX escape
// other characters. A value is UTF-8 text with C escapes (\n, \t, \x41,
// \101 ...), quoted parts keep their spaces, commas outside quotes make a
// list, and a "\" at the end of a line continues it. "@@" stands for a
// leading "@", "@String(...)" and "@ByteArray(...)" hold text, and other
// "@Kind(...)" forms are values of kinds the program does not read. Later
// entries replace earlier ones; lines that do not parse are skipped.
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <map>

// Keys are "Group/Sub/key" (no leading, trailing or doubled "/"); values are
// a QString, a QStringList, or an invalid QVariant.
using SettingsValues = std::map<QString, QVariant>;

SettingsValues ParseSettingsText(QByteArrayView text);

// "a//b/" -> "a/b".
QString NormalSettingsKey(const QString& key);
