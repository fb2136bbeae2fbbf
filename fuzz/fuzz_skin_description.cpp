// The skin description as the archive would hand it over, then every lookup
// of the items it filed.
#include <cstdint>

#include "skin/res_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResStorage storage(QStringLiteral("/nonexistent/ResStorage.res"),
                     QStringLiteral("/nonexistent/ResStorage.key"));
  storage.ReadDescriptionText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  for (SkinKind kind : {SkinKind::Button, SkinKind::Slider, SkinKind::Static, SkinKind::List,
                        SkinKind::Dummy, SkinKind::Combobox}) {
    for (const auto& [id, item] : storage.Items(kind)) {
      const SkinRect rect = storage.GetRect(id, item.x, item.y);
      (void)rect.ToQRect().intersected(QRect(0, 0, 1280, 720));
      storage.GetImages(id);
    }
  }
  return 0;
}
