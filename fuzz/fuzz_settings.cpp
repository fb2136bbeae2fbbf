// The settings reader over one file's text, then the lookups the program
// makes of what it read.
#include <cstdint>

#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SettingsValues values =
      ParseSettingsText(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (const char* key : {"Settings/SystemColor/clrBase", "Settings/Map/tileUrl", "Settings/Map/network"}) {
    const auto it = values.find(QString::fromLatin1(key));
    if (it == values.end()) continue;
    bool ok = false;
    (void)it->second.toInt(&ok);
    (void)it->second.toString();
  }
  return 0;
}
