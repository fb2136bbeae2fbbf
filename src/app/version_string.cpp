/*
 * Matches the key exactly, case included, and answers with texts fixed at build time.
 */
#include "app/version_string.h"

#include "roavix_version.h"

QString GetVersionString(const QString& key) {
  if (key == "FileVersion" || key == "ProductVersion") return QStringLiteral(ROAVIX_VERSION);
  if (key == "ProductName") return QStringLiteral("Roavix");
  return {};
}
