// Draws the skin's bitmaps from the skin description: for every item of
// skin.xml, each image it names, sized from the item's rectangle and written
// as a 24-bit BMP with magenta where it is transparent. Usage:
//   make_skin SKIN_XML OUT_FOLDER
// One dark look throughout: charcoal surfaces, light line icons, one blue
// accent for what is active or played.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <map>
#include <tinyxml2.h>

#include "skin_model.h"

namespace {

// Writes a 24-bit bottom-up BMP (14-byte file header, 40-byte info header).
bool WriteBmp(const QImage& source, const QString& path) {
  // The row loop below reads pixels as 32-bit QRgb values, so the image must be in a 32-bit format
  // first.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4
  // gives 16.
  const int stride = (w * 3 + 3) / 4 * 4;
  const quint32 pixels = static_cast<quint32>(stride * h);
  QByteArray out;
  // Both helpers append the low byte first, as BMP requires, whatever the byte order of the host.
  auto u16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
  auto u32 = [&out](quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
  };
  out.append("BM");
  u32(54 + pixels);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<quint32>(w));
  // A positive height declares the rows bottom-up, so the loop below has to start from the last
  // row.
  u32(static_cast<quint32>(h));
  u16(1);
  u16(24);
  u32(0);
  u32(pixels);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      out.append(char(qBlue(row[x]))).append(char(qGreen(row[x]))).append(char(qRed(row[x])));
    out.append(QByteArray(stride - w * 3, '\0'));
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

// Fills the global `items`. Returns false if the file cannot be opened, the XML does not parse or
// there is no component element; a missing field inside an item is not an error.
bool ReadDescription(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.readAll();
  tinyxml2::XMLDocument document;
  if (document.Parse(text.constData(), static_cast<size_t>(text.size())) != tinyxml2::XML_SUCCESS)
    return false;
  const tinyxml2::XMLElement* component = document.FirstChildElement("component");
  if (!component) return false;
  for (const auto* e = component->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
    // Accepts a null parent and returns an empty string for a missing element, so an item without
    // a location or size gets zeros in its rectangle.
    auto text = [](const tinyxml2::XMLElement* parent, const char* name) -> QString {
      const auto* child = parent ? parent->FirstChildElement(name) : nullptr;
      return child && child->GetText() ? QString::fromUtf8(child->GetText()) : QString();
    };
    Item item;
    item.kind = text(e, "type");
    // Counters never enter `items`, so ItemOf ends the program if asked for one.
    if (item.kind == "counter") continue;
    item.id = static_cast<std::int32_t>(text(e, "id").toUInt(nullptr, 16));
    const auto* location = e->FirstChildElement("location");
    const auto* size = e->FirstChildElement("size");
    item.rect = QRect(text(location, "x").toInt(), text(location, "y").toInt(),
                      text(size, "width").toInt(), text(size, "height").toInt());
    if (const auto* images = e->FirstChildElement("image")) {
      // The element's name is the role and its text is the file name to write.
      for (const auto* role = images->FirstChildElement(); role; role = role->NextSiblingElement())
        item.images.emplace_back(QString::fromUtf8(role->Name()), text(images, role->Name()));
    }
    // If an id occurs twice, emplace keeps the first item.
    items.emplace(item.id, item);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_skin SKIN_XML OUT_FOLDER\n");
    return 2;
  }
  // Has to happen before the application object is built, because that is when Qt picks its
  // platform plugin. Offscreen lets the tool run without a display, and a value already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Must come before any drawing, since the pictures look up other items' rectangles through
  // ItemOf.
  if (!ReadDescription(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "make_skin: cannot read the skin description %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "make_skin: cannot make %s\n", argv[2]);
    return 1;
  }
  int written = 0;
  for (const auto& [id, item] : items) {
    // An unknown kind leaves this map empty, which is an error only if the item names an image.
    std::map<QString, QImage> images;
    if (item.kind == "static") images = StaticImagesOf(item);
    else if (item.kind == "button") images = ButtonImagesOf(item);
    else if (item.kind == "slider") images = SliderImagesOf(item);
    else if (item.kind == "list") images = ListImagesOf(item);
    else if (item.kind == "dummy") images = DummyImagesOf(item);
    // The description decides what is written: a drawn role it does not name is dropped, and a
    // named role that was not drawn stops the run. Bitmaps written before that stay on disk.
    for (const auto& [role, name] : item.images) {
      const auto image = images.find(role);
      if (image == images.end()) {
        std::fprintf(stderr, "make_skin: %08X has no image \"%s\"\n", static_cast<unsigned>(id),
                     qPrintable(role));
        return 1;
      }
      if (!WriteBmp(image->second, out.filePath(name))) {
        std::fprintf(stderr, "make_skin: cannot write %s\n", qPrintable(out.filePath(name)));
        return 1;
      }
      ++written;
    }
  }
  std::printf("make_skin: %d bitmaps\n", written);
  return 0;
}
