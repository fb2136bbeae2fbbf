// Reading the skin description into ResStorage's item tables.
#include <tinyxml2.h>

#include <QRegularExpression>
#include <climits>
#include <cstring>
#include <limits>
#include <optional>

#include "skin/res_storage.h"

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Progress is counted against this many items unless a counter item says.
constexpr int kDefaultTotal = 255;
// Sizes and positions stay within this many pixels, as the bitmaps do: a
// description with larger numbers (or a negative size) is damaged, and
// nothing drawn from it could be right. It also keeps every sum and
// difference of two coordinates far inside 32 bits.
constexpr std::int64_t kCoordinateLimit = 16384;

const char* ChildText(const XMLElement* parent, const char* name) {
  const XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
  return child ? child->GetText() : nullptr;
}

// A decimal number, saturated to 64 bits when it has more digits; nothing
// when the text is missing or not a number.
std::optional<std::int64_t> Decimal(const XMLElement* parent, const char* name) {
  const char* text = ChildText(parent, name);
  if (!text) return std::nullopt;
  const QByteArray digits = QByteArray(text).trimmed();
  bool ok = false;
  const qlonglong value = digits.toLongLong(&ok, 10);
  if (ok) return value;
  static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+$"));
  if (!kNumber.match(QString::fromLatin1(digits)).hasMatch()) return std::nullopt;
  return digits.startsWith('-') ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
}

// Why an item's rectangle cannot be drawn, or nothing when it can.
std::optional<QString> RectangleFault(std::int64_t x, std::int64_t y, std::int64_t width,
                                      std::int64_t height) {
  struct Value {
    const char* name;
    std::int64_t value, lowest;
  };
  const Value values[] = {{"x", x, -kCoordinateLimit},
                          {"y", y, -kCoordinateLimit},
                          {"width", width, 0},
                          {"height", height, 0}};
  for (const auto& [name, value, lowest] : values) {
    if (value < lowest || value > kCoordinateLimit)
      return QStringLiteral("%1 %2 is outside %3..%4")
          .arg(name)
          .arg(value)
          .arg(lowest)
          .arg(kCoordinateLimit);
  }
  if (x + width > kCoordinateLimit || y + height > kCoordinateLimit)
    return QStringLiteral("the rectangle ends beyond %1 pixels").arg(kCoordinateLimit);
  return std::nullopt;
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

std::optional<QString> ResStorage::ReadSkinDescription(const QByteArray& text,
                                                       const QString& progressLabel,
                                                       const LoadingText& showLoadingText) {
  // Only a whole document is a skin: the part before an error (nesting too
  // deep, a cut or foreign text) would give windows without their controls.
  tinyxml2::XMLDocument document;
  if (document.Parse(text.constData(), static_cast<size_t>(text.size())) != tinyxml2::XML_SUCCESS)
    return QStringLiteral("not well-formed XML: %1 at line %2")
        .arg(QString::fromLatin1(document.ErrorName()))
        .arg(document.ErrorLineNum());
  const XMLElement* component = nullptr;
  for (const XMLNode* node = document.FirstChild(); node && !component; node = node->NextSibling()) {
    const XMLElement* element = node->ToElement();
    if (element && std::strcmp(element->Name(), "component") == 0) component = element;
  }
  if (!component) return QStringLiteral("no component element");
  const XMLElement* first = component->FirstChildElement("item");
  if (!first) return QStringLiteral("no skin item in its component");

  int total = kDefaultTotal;
  const XMLNode* node = first;
  if (const char* type = ChildText(first, "type"); type && std::strcmp(type, "counter") == 0) {
    const auto counter = Decimal(first, "counter");
    total = counter && *counter >= 1 && *counter <= INT_MAX ? static_cast<int>(*counter)
                                                            : kDefaultTotal;
    node = first->NextSibling();
  }

  // Image member names of each kind, in the order of its image set.
  auto image = [this](const XMLElement* images, const char* name) {
    const char* member = ChildText(images, name);
    return member && *member ? LoadBitmap(QByteArray(member)) : QImage();
  };

  std::int64_t count = 0;
  int filed = 0;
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
    if (const auto fault = RectangleFault(*x, *y, *width, *height))
      return QStringLiteral("skin item %1: %2").arg(quint32(*id), 0, 16).arg(*fault);
    if (showLoadingText)
      showLoadingText(QStringLiteral("%1 %2%").arg(progressLabel, QString::number(count * 100 / total)));

    SkinItem record;
    record.id = *id;
    record.x = static_cast<std::int32_t>(*x);
    record.y = static_cast<std::int32_t>(*y);
    record.width = static_cast<std::int32_t>(*width);
    record.height = static_cast<std::int32_t>(*height);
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
    ++filed;
  }
  if (filed == 0) return QStringLiteral("no skin item of a kind the windows use");
  return std::nullopt;
}
