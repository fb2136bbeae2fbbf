// Reading the skin description into ResStorage's item tables.
#include <tinyxml2.h>

#include <cstring>
#include <optional>

#include "skin/res_storage.h"

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Progress is counted against this many items unless a counter item says.
constexpr int kDefaultTotal = 255;

const char* ChildText(const XMLElement* parent, const char* name) {
  const XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
  return child ? child->GetText() : nullptr;
}

std::optional<int> Decimal(const XMLElement* parent, const char* name) {
  const char* text = ChildText(parent, name);
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = QByteArray(text).trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<std::int32_t> HexId(const XMLElement* item) {
  const char* text = ChildText(item, "id");
  if (!text) return std::nullopt;
  bool ok = false;
  const quint32 value = QByteArray(text).trimmed().toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return static_cast<std::int32_t>(value);  // stored as a signed 32-bit key
}

std::optional<SkinKind> KindOf(const char* type) {
  if (!type) return std::nullopt;
  // Compared exactly (case-sensitive), in this order.
  static const std::pair<const char*, SkinKind> kKinds[] = {
      {"slider", SkinKind::Slider}, {"static", SkinKind::Static}, {"button", SkinKind::Button},
      {"dummy", SkinKind::Dummy},   {"list", SkinKind::List},     {"combobox", SkinKind::Combobox}};
  for (const auto& [name, kind] : kKinds) {
    if (std::strcmp(type, name) == 0) return kind;
  }
  return std::nullopt;
}

}  // namespace

void ResStorage::ReadSkinDescription(const QByteArray& text, const QString& progressLabel,
                                     const LoadingText& showLoadingText) {
  tinyxml2::XMLDocument document;
  document.Parse(text.constData(), static_cast<size_t>(text.size()));
  const XMLElement* component = nullptr;
  for (const XMLNode* node = document.FirstChild(); node && !component; node = node->NextSibling()) {
    const XMLElement* element = node->ToElement();
    if (element && std::strcmp(element->Name(), "component") == 0) component = element;
  }
  if (!component) return;
  const XMLElement* first = component->FirstChildElement("item");
  if (!first) return;

  int total = kDefaultTotal;
  const XMLNode* node = first;
  if (const char* type = ChildText(first, "type"); type && std::strcmp(type, "counter") == 0) {
    const auto counter = Decimal(first, "counter");
    total = counter && *counter >= 1 ? *counter : kDefaultTotal;
    node = first->NextSibling();
  }

  // Image member names of each kind, in the order of its image set.
  auto image = [this](const XMLElement* images, const char* name) {
    const char* member = ChildText(images, name);
    return member && *member ? LoadBitmap(QByteArray(member)) : QImage();
  };

  int count = 0;
  for (; node; node = node->NextSibling()) {
    // Comments and text among the items are not items.
    const XMLElement* item = node->ToElement();
    if (!item) continue;
    ++count;
    const auto kind = KindOf(ChildText(item, "type"));
    if (!kind) continue;
    const auto id = HexId(item);
    const XMLElement* location = item->FirstChildElement("location");
    const XMLElement* size = item->FirstChildElement("size");
    const auto x = Decimal(location, "x"), y = Decimal(location, "y");
    const auto width = Decimal(size, "width"), height = Decimal(size, "height");
    if (!id || !x || !y || !width || !height) continue;  // an item nobody could place
    if (showLoadingText)
      showLoadingText(QStringLiteral("%1 %2%").arg(progressLabel, QString::number(count * 100 / total)));

    SkinItem record;
    record.id = *id;
    record.x = *x;
    record.y = *y;
    record.width = *width;
    record.height = *height;
    const XMLElement* images = item->FirstChildElement("image");
    switch (*kind) {
      case SkinKind::Button:
        record.images = ButtonImages{image(images, "normal"), image(images, "hover"),
                                     image(images, "press"), image(images, "disable"),
                                     image(images, "mask")};
        break;
      case SkinKind::Slider:
        record.images = SliderImages{image(images, "thumb_normal"), image(images, "thumb_hover"),
                                     image(images, "thumb_press"), image(images, "thumb_disable"),
                                     image(images, "blank")};
        break;
      case SkinKind::Static:
        record.images = StaticImages{image(images, "start"), image(images, "middle"),
                                     image(images, "end")};
        break;
      case SkinKind::List:
        record.images = ListImages{image(images, "col_hdr_start"),
                                   image(images, "col_hdr_span"),
                                   image(images, "col_hdr_end"),
                                   image(images, "hor_scrollbar_left_arrow"),
                                   image(images, "hor_scrollbar_right_arrow"),
                                   image(images, "hor_scrollbar_thumb"),
                                   image(images, "hor_scrollbar_span"),
                                   image(images, "ver_scrollbar_top"),
                                   image(images, "ver_scrollbar_bottom"),
                                   image(images, "ver_scrollbar_up_arrow"),
                                   image(images, "ver_scrollbar_down_arrow"),
                                   image(images, "ver_scrollbar_span"),
                                   image(images, "ver_scrollbar_thumb")};
        break;
      case SkinKind::Dummy:
        record.images = DummyImages{image(images, "bg")};
        break;
      case SkinKind::Combobox:
        record.images = ComboImages{image(images, "combo_left"), image(images, "combo_center"),
                                    image(images, "combo_right"), image(images, "list_top"),
                                    image(images, "list_left"), image(images, "list_right"),
                                    image(images, "list_bottom")};
        break;
    }
    // The first item of an id stays; a later one of the same kind is dropped.
    tables[static_cast<int>(*kind)].emplace(record.id, std::move(record));
  }
}
