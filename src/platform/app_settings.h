#pragma once
// The application's settings store: organisation and application "Roavix",
// read from the files where Qt's settings store keeps them ("Roavix.conf" in
// the user's configuration folder, then the system's folders). The program
// reads them through a reader of its own: a file that is not a regular file,
// or larger than a settings file can sensibly be, is ignored with a warning
// on stderr, and the defaults hold. It writes only what it remembers between
// runs, into the user's file.
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads "group/key" (for example "Settings/SystemColor", "clrBase"); gives
// fallback when the value is missing or not of the expected kind.
int ReadSettingInt(const QString& group, const QString& key, int fallback);
QString ReadSettingString(const QString& group, const QString& key, const QString& fallback);
// Writes into the user's file.
void WriteSetting(const QString& group, const QString& key, const QVariant& value);

// The files read, the first that holds a key giving its value:
// FOLDER/Roavix/Roavix.conf and FOLDER/Roavix.conf of the user's folder, then
// the same of each system folder.
QStringList SettingsFilePaths();
// Puts the user's settings in another folder (tests); empty: the user's
// configuration folder again.
void SetUserSettingsFolder(const QString& folder);

// A settings file is a few lines; anything past this is not one.
inline constexpr qint64 kSettingsFileLimit = 1024 * 1024;
// Writes several keys of one group with one rewrite of the file. Every
// write replaces the file as a whole (a temporary file renamed over it), so
// a crash leaves the old file or the new one.
void WriteSettings(const QString& group, const QVariantMap& values);
// Removes the group and every key under it.
void RemoveSettingGroup(const QString& group);
