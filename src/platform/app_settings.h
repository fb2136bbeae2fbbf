#pragma once
// The application's settings store: organisation and application "Roavix".
#include <QString>
#include <QVariant>

// Reads "group/key" (for example "Settings/SystemColor", "clrBase"); gives
// fallback when the value is missing or not of the expected kind.
int ReadSettingInt(const QString& group, const QString& key, int fallback);
QString ReadSettingString(const QString& group, const QString& key, const QString& fallback);
void WriteSetting(const QString& group, const QString& key, const QVariant& value);
