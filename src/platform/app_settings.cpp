/*
 * Each call opens the per-user store afresh, so nothing is cached between calls.
 */
#include "platform/app_settings.h"

#include <QSettings>

int ReadSettingInt(const QString& group, const QString& key, int fallback) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Roavix", "Roavix");
  const QVariant v = s.value(group + "/" + key);
  bool ok = false;
  const int value = v.toInt(&ok);
  // toInt also reports failure for the invalid QVariant of a missing key, so an absent value and
  // text such as "abc" both end in fallback.
  return ok ? value : fallback;
}

QString ReadSettingString(const QString& group, const QString& key, const QString& fallback) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Roavix", "Roavix");
  const QVariant v = s.value(group + "/" + key);
  return v.isValid() ? v.toString() : fallback;
}

void WriteSetting(const QString& group, const QString& key, const QVariant& value) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Roavix", "Roavix");
  s.setValue(group + "/" + key, value);
}
