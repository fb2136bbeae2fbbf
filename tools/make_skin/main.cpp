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
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <map>
#include <tinyxml2.h>
#include <vector>

#include "icons.h"

namespace {

// Palette.
const QColor kKey(255, 0, 255);  // transparent in every skin bitmap
const QColor kAccent(0x2f, 0x9b, 0xff);
const QColor kAccentLight(0x8d, 0xec, 0xff);
const QColor kAccentDeep(0x1a, 0x6c, 0xc8);
const QColor kIcon(0xc9, 0xcf, 0xda);
const QColor kIconDisabled(0x4b, 0x51, 0x5c);
const QColor kLine(0x0a, 0x0c, 0x0f);
const QColor kBarTop(0x27, 0x2c, 0x36);
const QColor kBarBottom(0x15, 0x18, 0x1e);
const QColor kTitleTop(0x2c, 0x31, 0x3c);
const QColor kTitleBottom(0x1d, 0x21, 0x29);
const QColor kWell(0x0d, 0x10, 0x14);
const QColor kWellEdge(0x33, 0x39, 0x45);
const QColor kDanger(0xe5, 0x48, 0x4d);
const QColor kListBackground(48, 38, 44);  // the list paints this behind its rows

struct Item {
  std::int32_t id = 0;
  QString kind;
  QRect rect;
  std::vector<std::pair<QString, QString>> images;  // role, member name
};

std::map<std::int32_t, Item> items;

const Item& ItemOf(std::int32_t id) {
  const auto it = items.find(id);
  if (it == items.end()) {
    std::fprintf(stderr, "make_skin: component %08X is missing from the skin description\n",
                 static_cast<unsigned>(id));
    std::exit(1);
  }
  return it->second;
}

// Which static each slider or button stands on (its background comes from
// that label's picture).
const std::map<std::int32_t, std::int32_t> kParent = {
    // main window
    {0x10000002, 0x10000016}, {0x10000003, 0x10000016}, {0x10000015, 0x1000001a},
    {0x10000008, 0x1000001a}, {0x1000000b, 0x1000001a}, {0x1000000c, 0x1000001a},
    {0x10000011, 0x1000001a}, {0x1000000d, 0x1000001a}, {0x1000000e, 0x1000001a},
    {0x1000000f, 0x1000001a}, {0x10000010, 0x1000001a}, {0x10000013, 0x1000001a},
    {0x10000012, 0x1000001a}, {0x10000005, 0x1000000a}, {0x10000009, 0x1000000a},
    {0x1000005d, 0x1000001a}, {0x1000002a, 0x1000001a}, {0x1000002b, 0x1000001a},
    {0x1000000a, 0x1000001a}, {0x10000029, 0x1000001a},
    // control panel
    {0x10000040, 0x10000001}, {0x10000041, 0x10000001}, {0x10000042, 0x10000001},
    {0x10000043, 0x10000001}, {0x10000044, 0x10000001}, {0x10000045, 0x10000001},
    {0x10000046, 0x10000001}, {0x10000047, 0x10000001}, {0x10000048, 0x10000001},
    {0x10000049, 0x10000001}, {0x1000004A, 0x10000001}, {0x1000005e, 0x10000001},
    {0x1000002c, 0x10000001}, {0x1000002d, 0x10000001}, {0x1000004B, 0x10000001},
    // list panel
    {0x100000ca, 0x100000c9}, {0x100000cb, 0x100000c9}, {0x100000cc, 0x100000c9},
    // map panel
    {0x10000026, 0x10000022},
    // defog dialog
    {0x1000006E, 0x10000065}, {0x10000070, 0x10000066}, {0x10000071, 0x10000066},
    {0x10000072, 0x10000066}, {0x1000006C, 0x10000066}, {0x1000006D, 0x10000066},
    {0x10000069, 0x10000066}, {0x10000076, 0x10000069}, {0x10000077, 0x10000069},
};

enum class ButtonStyle { Square, Round, Caption, CaptionClose, SquareClose };

struct ButtonArt {
  Icon icon;
  ButtonStyle style;
};

const std::map<std::int32_t, ButtonArt> kButtons = {
    {0x10000002, {Icon::Close, ButtonStyle::CaptionClose}},
    {0x10000003, {Icon::Minimize, ButtonStyle::Caption}},
    {0x10000008, {Icon::List, ButtonStyle::Square}},
    {0x1000000b, {Icon::Previous, ButtonStyle::Square}},
    {0x1000000c, {Icon::Play, ButtonStyle::Round}},
    {0x10000011, {Icon::Pause, ButtonStyle::Round}},
    {0x1000000d, {Icon::Stop, ButtonStyle::Square}},
    {0x1000000e, {Icon::Step, ButtonStyle::Square}},
    {0x1000000f, {Icon::Next, ButtonStyle::Square}},
    {0x10000010, {Icon::Snapshot, ButtonStyle::Square}},
    {0x10000013, {Icon::Defog, ButtonStyle::Square}},
    {0x10000012, {Icon::Map, ButtonStyle::Square}},
    {0x10000040, {Icon::Previous, ButtonStyle::Square}},
    {0x10000041, {Icon::Play, ButtonStyle::Round}},
    {0x10000042, {Icon::Pause, ButtonStyle::Round}},
    {0x10000043, {Icon::Stop, ButtonStyle::Square}},
    {0x10000044, {Icon::Step, ButtonStyle::Square}},
    {0x10000045, {Icon::Next, ButtonStyle::Square}},
    {0x10000046, {Icon::Snapshot, ButtonStyle::Square}},
    {0x10000047, {Icon::Defog, ButtonStyle::Square}},
    {0x100000ca, {Icon::Add, ButtonStyle::Square}},
    {0x100000cb, {Icon::Delete, ButtonStyle::Square}},
    {0x100000cc, {Icon::Close, ButtonStyle::SquareClose}},
    {0x10000026, {Icon::Close, ButtonStyle::CaptionClose}},
    {0x1000006E, {Icon::Close, ButtonStyle::CaptionClose}},
    {0x10000070, {Icon::ZoomIn, ButtonStyle::Square}},
    {0x10000071, {Icon::ZoomOut, ButtonStyle::Square}},
    {0x10000072, {Icon::Fit, ButtonStyle::Square}},
    {0x1000006C, {Icon::Save, ButtonStyle::Square}},
    {0x1000006D, {Icon::Print, ButtonStyle::Square}},
};

QImage NewImage(QSize size, const QColor& fill = kKey) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// The rectangle of `id` in the coordinates of the static it stands on.
QRect RectOnParent(std::int32_t id) {
  const QRect own = ItemOf(id).rect;
  const auto parent = kParent.find(id);
  if (parent == kParent.end()) return QRect(QPoint(0, 0), own.size());
  return own.translated(-ItemOf(parent->second).rect.topLeft());
}

// A vertical surface gradient with a dark top line and a faint highlight
// under it; `offset` places the painted rows inside a taller surface so that
// pieces cut from different labels line up.
void Surface(QPainter& p, const QRect& area, const QColor& top, const QColor& bottom,
             int surfaceHeight, int offset, bool edgeLines = true) {
  QLinearGradient g(0, -offset, 0, surfaceHeight - offset);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(area, g);
  if (edgeLines && offset == 0) {
    p.fillRect(QRect(area.left(), 0, area.width(), 1), kLine);
    p.fillRect(QRect(area.left(), 1, area.width(), 1), QColor(255, 255, 255, 16));
  }
}

// The sunken track of a slider standing on this picture.
void Groove(QPainter& p, const QRect& slider) {
  const int cy = slider.top() + slider.height() / 2;
  const QRectF well(slider.left() + 2, cy - 2, slider.width() - 4, 4);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 14));
  p.drawRoundedRect(well.translated(0, 1), 2, 2);
  p.setBrush(kLine);
  p.drawRoundedRect(well, 2, 2);
  p.restore();
}

// The seven steps of a rate slider, as dots under its track.
void RateTicks(QPainter& p, const QRect& slider) {
  const int half = slider.height() / 2;
  const int cy = slider.top() + half;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int step = 0; step <= 6; ++step) {
    const double x = slider.left() + half + step * (slider.width() - 2.0 * half) / 6.0;
    p.setBrush(step == 3 ? QColor(0x8d, 0x95, 0xa3) : QColor(0x4f, 0x56, 0x63));
    p.drawEllipse(QPointF(x, cy + 5.5), 1.2, 1.2);
  }
  p.restore();
}

void Well(QPainter& p, const QRectF& area, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 255, 255, 12), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(area.adjusted(0.5, 1.5, -0.5, 0.5), radius, radius);
  p.setPen(QPen(kWellEdge, 1));
  p.setBrush(kWell);
  p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.restore();
}

void Caption(QPainter& p, const QRect& area, const QString& text, int pixelSize,
             const QColor& colour, Qt::Alignment align, bool bold = true) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(area, align, text);
}

// Grooves (and rate dots) for every slider that stands on `parent`.
void ChildTracks(QPainter& p, std::int32_t parent) {
  for (const auto& [child, on] : kParent) {
    if (on != parent || ItemOf(child).kind != "slider") continue;
    const QRect slider = RectOnParent(child);
    Groove(p, slider);
    if (child == 0x10000009 || child == 0x1000004A) RateTicks(p, slider);
  }
}

std::map<std::int32_t, QImage> staticPictures;  // full pictures, for backgrounds

// The whole picture of a static at its skin size.
QImage DrawStatic(const Item& item);

const QImage& StaticPicture(std::int32_t id) {
  auto it = staticPictures.find(id);
  if (it == staticPictures.end()) it = staticPictures.emplace(id, DrawStatic(ItemOf(id))).first;
  return it->second;
}

// The picture under a control, cut from the static it stands on.
QImage Backdrop(std::int32_t id, QSize size) {
  const auto parent = kParent.find(id);
  if (parent == kParent.end()) return NewImage(size, kBarBottom);
  const QRect at = RectOnParent(id);
  return StaticPicture(parent->second).copy(QRect(at.topLeft(), size));
}

void Bar(QPainter& p, QSize size, bool topEdge = true) {
  Surface(p, QRect(QPoint(0, 0), size), kBarTop, kBarBottom, size.height(), 0, topEdge);
}

void TitleSurface(QPainter& p, QSize size) {
  Surface(p, QRect(QPoint(0, 0), size), kTitleTop, kTitleBottom, size.height(), 0, false);
  p.fillRect(QRect(0, 0, size.width(), 1), QColor(255, 255, 255, 22));
  p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kLine);
}

void Logo(QPainter& p, QPoint at, int height) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(at.x() + height / 2.0, at.y() + height / 2.0);
  const qreal r = height / 2.0 - 1;
  QRadialGradient glass(c - QPointF(r * 0.3, r * 0.3), r);
  glass.setColorAt(0, QColor(0x6c, 0xc4, 0xff));
  glass.setColorAt(0.5, QColor(0x14, 0x3d, 0x66));
  glass.setColorAt(1, QColor(0x05, 0x08, 0x0c));
  p.setPen(QPen(kAccent, 1.6));
  p.setBrush(glass);
  p.drawEllipse(c, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 180));
  p.drawEllipse(c - QPointF(r * 0.3, r * 0.3), r * 0.15, r * 0.15);
  p.restore();
}

QImage DrawStatic(const Item& item) {
  const QSize size = item.rect.size();
  QImage image = NewImage(size, kBarBottom);
  QPainter p(&image);
  const QRect all(QPoint(0, 0), size);
  switch (item.id) {
    case 0x10000016:  // main title bar
      TitleSurface(p, size);
      Logo(p, QPoint(10, 7), 18);
      Caption(p, QRect(34, 0, 120, size.height()), "Roavix", 13, QColor(0xe6, 0xea, 0xf0),
              Qt::AlignVCenter | Qt::AlignLeft);
      break;
    case 0x10000022:  // map title bar
      TitleSurface(p, size);
      DrawIcon(p, Icon::Pin, QRectF(8, 5, 18, 18), kAccent);
      break;
    case 0x10000065:  // defog title bar
      TitleSurface(p, size);
      DrawIcon(p, Icon::Defog, QRectF(10, 7, 22, 22), kAccent);
      break;
    case 0x10000017:  // borders: a dark edge outside, a lit one inside
    case 0x10000019:
    case 0x10000023:
    case 0x10000024: {
      const bool left = item.id == 0x10000017 || item.id == 0x10000023;
      const QColor columns[4] = {kLine, QColor(0x22, 0x27, 0x30), QColor(0x1b, 0x1f, 0x26),
                                 QColor(0x12, 0x15, 0x1a)};
      for (int x = 0; x < size.width(); ++x) {
        const int column = left ? x : size.width() - 1 - x;
        p.fillRect(QRect(x, 0, 1, size.height()), columns[std::min(column, 3)]);
      }
      break;
    }
    case 0x1000001a:  // main bottom bar
    case 0x100000c9:  // list panel bar
    case 0x10000066:  // defog tool bar
      Bar(p, size);
      ChildTracks(p, item.id);
      if (item.id == 0x1000001a) {
        // A faint rule between the progress row and the buttons.
        p.fillRect(QRect(16, 28, size.width() - 32, 1), QColor(0, 0, 0, 60));
        p.fillRect(QRect(16, 29, size.width() - 32, 1), QColor(255, 255, 255, 10));
      }
      break;
    case 0x10000025: {  // map bottom border
      Surface(p, all, kBarTop, kBarBottom, size.height(), 0, false);
      p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kLine);
      break;
    }
    case 0x10000068:  // defog rule between picture and tools
      Surface(p, all, QColor(0x15, 0x18, 0x1e), kBarTop, size.height(), 0, false);
      p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kLine);
      break;
    case 0x1000000a: {  // volume and rate sub-panel: it continues the bar
      const Item& bar = ItemOf(0x1000001a);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      ChildTracks(p, item.id);
      DrawIcon(p, Icon::Speaker, QRectF(3, 1, 20, 20), QColor(0x9a, 0xa2, 0xb0));
      DrawIcon(p, Icon::Rate, QRectF(3, 23, 20, 20), QColor(0x9a, 0xa2, 0xb0));
      break;
    }
    case 0x1000005d:  // speed readout
    case 0x1000002a:
    case 0x1000002b:
    case 0x10000029: {
      const Item& bar = ItemOf(0x1000001a);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      if (item.id == 0x1000005d) Well(p, QRectF(all), 6);
      if (item.id == 0x10000029) Well(p, QRectF(all), size.height() / 2.0);
      if (item.id == 0x1000002a || item.id == 0x1000002b)
        Caption(p, all, item.id == 0x1000002a ? "km/h" : "mph", 11, QColor(0x80, 0x88, 0x96),
                Qt::AlignVCenter | Qt::AlignLeft);
      break;
    }
    case 0x10000001: {  // control panel background
      p.setRenderHint(QPainter::Antialiasing);
      Surface(p, all, QColor(0x2a, 0x30, 0x3b), QColor(0x14, 0x17, 0x1d), size.height(), 0, false);
      p.setPen(QPen(QColor(0x3d, 0x45, 0x55), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5));
      p.fillRect(QRect(1, 1, size.width() - 2, 1), QColor(255, 255, 255, 20));
      ChildTracks(p, item.id);
      Well(p, QRectF(RectOnParent(0x1000005e)), 6);
      Well(p, QRectF(RectOnParent(0x1000004B)), RectOnParent(0x1000004B).height() / 2.0);
      const QRect volume = RectOnParent(0x10000049), rate = RectOnParent(0x1000004A);
      DrawIcon(p, Icon::Speaker, QRectF(volume.left() - 22, volume.top() - 2, 20, 20),
               QColor(0x9a, 0xa2, 0xb0));
      DrawIcon(p, Icon::Rate, QRectF(rate.left() - 22, rate.top() - 2, 20, 20),
               QColor(0x9a, 0xa2, 0xb0));
      break;
    }
    case 0x1000005e:  // panel labels: cut from the panel, the units with their text
    case 0x1000002c:
    case 0x1000002d:
    case 0x1000004B:
      p.drawImage(0, 0, StaticPicture(0x10000001).copy(RectOnParent(item.id)));
      if (item.id == 0x1000002c || item.id == 0x1000002d)
        Caption(p, all, item.id == 0x1000002c ? "km/h" : "mph", 11, QColor(0x80, 0x88, 0x96),
                Qt::AlignVCenter | Qt::AlignLeft);
      break;
    case 0x100000c8: {  // list panel background with the list's well
      Surface(p, all, QColor(0x1e, 0x22, 0x2a), QColor(0x17, 0x1a, 0x20), size.height(), 0);
      const QRect list = ItemOf(0x10000006).rect.translated(-item.rect.topLeft());
      p.fillRect(list.adjusted(-1, -1, 1, 1), kLine);
      p.fillRect(list, kListBackground);
      break;
    }
    case 0x10000069: {  // defog strength frame
      const Item& bar = ItemOf(0x10000066);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      Well(p, QRectF(all), 8);
      ChildTracks(p, item.id);
      DrawIcon(p, Icon::Defog, QRectF(8, 8, 24, 24), QColor(0x9a, 0xa2, 0xb0));
      const QRect value = RectOnParent(0x10000077);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(kWellEdge, 1));
      p.setBrush(QColor(0x17, 0x1b, 0x22));
      p.drawRoundedRect(QRectF(value).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
      break;
    }
    case 0x10000077:
      p.drawImage(0, 0, StaticPicture(0x10000069).copy(RectOnParent(item.id)));
      break;
    default:
      std::fprintf(stderr, "make_skin: no picture for static %08X\n", static_cast<unsigned>(item.id));
      std::exit(1);
  }
  return image;
}

// The main window's title bar and bottom bar are drawn as bars: a start
// piece, a repeated middle and an end piece (widths here). Every other label
// gets its whole picture as the start image, so that it looks the same
// whether it is drawn as one picture or as a bar; its middle and end are
// plain slices that match the picture's right part.
std::pair<int, int> BarPieces(std::int32_t id) {
  switch (id) {
    case 0x10000016: return {160, 96};
    case 0x1000001a: return {24, 24};
    default: return {0, 0};
  }
}

bool Vertical(std::int32_t id) {
  return id == 0x10000017 || id == 0x10000019 || id == 0x10000023 || id == 0x10000024;
}

std::map<QString, QImage> StaticImagesOf(const Item& item) {
  const QImage& full = StaticPicture(item.id);
  const int w = full.width(), h = full.height();
  if (Vertical(item.id)) {
    // Tiled downwards, or drawn whole: the strip is the same at every height.
    const QImage strip = full.copy(0, 0, w, std::min(h, 16));
    return {{"start", full}, {"middle", strip}, {"end", strip}};
  }
  const auto [startW, endW] = BarPieces(item.id);
  if (startW > 0) {
    return {{"start", full.copy(0, 0, startW, h)},
            {"middle", full.copy(startW, 0, 8, h)},
            {"end", full.copy(w - endW, 0, endW, h)}};
  }
  const int slice = std::min(8, w);
  return {{"start", full},
          {"middle", full.copy(w - 2 * slice, 0, slice, h)},
          {"end", full.copy(w - slice, 0, slice, h)}};
}

// Pixels a shape touches at all (antialiased edges included).
QImage Coverage(QSize size, const QPainterPath& shape) {
  QImage cover(size, QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  QPainter p(&cover);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(shape, Qt::white);
  return cover;
}

void KeyOutside(QImage& image, const QImage& cover) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* c = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(c[x]) == 0) row[x] = kKey.rgb();
    }
  }
}

std::map<QString, QImage> ButtonImagesOf(const Item& item) {
  const auto art = kButtons.find(item.id);
  if (art == kButtons.end()) {
    std::fprintf(stderr, "make_skin: no art for button %08X\n", static_cast<unsigned>(item.id));
    std::exit(1);
  }
  const QSize size = item.rect.size();
  const QRectF box(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  const ButtonStyle style = art->second.style;
  QPainterPath shape;
  if (style == ButtonStyle::Round)
    shape.addEllipse(box);
  else
    shape.addRoundedRect(box, style == ButtonStyle::Square || style == ButtonStyle::SquareClose ? 8 : 5,
                         style == ButtonStyle::Square || style == ButtonStyle::SquareClose ? 8 : 5);
  const QImage cover = Coverage(size, shape);
  const qreal side = std::min(size.width(), size.height());
  const qreal iconSide = style == ButtonStyle::Round ? side * 0.56
                         : (style == ButtonStyle::Caption || style == ButtonStyle::CaptionClose)
                             ? side * 0.75
                             : side * 0.6;
  const QRectF iconBox((size.width() - iconSide) / 2, (size.height() - iconSide) / 2, iconSide,
                       iconSide);
  const bool close = style == ButtonStyle::CaptionClose || style == ButtonStyle::SquareClose;

  enum State { Normal, Hover, Press, Disable };
  auto draw = [&](State state) {
    QImage image = Backdrop(item.id, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor icon = kIcon;
    QPointF nudge(0, 0);
    if (style == ButtonStyle::Round) {
      QRadialGradient g(box.center() - QPointF(0, box.height() * 0.3), box.width() * 0.8);
      QColor inner = kAccent.lighter(118), outer = kAccentDeep;
      if (state == Hover) inner = kAccent.lighter(140), outer = kAccent;
      if (state == Press) inner = kAccentDeep, outer = kAccentDeep.darker(140);
      if (state == Disable) inner = QColor(0x3c, 0x42, 0x4d), outer = QColor(0x2a, 0x2f, 0x38);
      g.setColorAt(0, inner);
      g.setColorAt(1, outer);
      p.setPen(QPen(state == Disable ? QColor(0x22, 0x26, 0x2d) : QColor(0x0b, 0x2a, 0x4d), 1));
      p.setBrush(g);
      p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
      if (state == Hover) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
      }
      icon = state == Disable ? QColor(0x70, 0x76, 0x80) : Qt::white;
      if (state == Press) nudge = QPointF(0, 1);
    } else {
      QColor fill = Qt::transparent, edge = Qt::transparent;
      switch (state) {
        case Normal:
          break;
        case Hover:
          fill = close ? kDanger : QColor(255, 255, 255, 26);
          edge = close ? kDanger.lighter(115) : QColor(255, 255, 255, 34);
          icon = Qt::white;
          break;
        case Press:
          fill = close ? kDanger.darker(130) : QColor(0, 0, 0, 110);
          edge = close ? kDanger.darker(150) : QColor(0, 0, 0, 90);
          icon = close ? Qt::white : kAccentLight;
          nudge = QPointF(0, 1);
          break;
        case Disable:
          icon = kIconDisabled;
          break;
      }
      p.setPen(edge.alpha() ? QPen(edge, 1) : Qt::NoPen);
      p.setBrush(fill);
      p.drawPath(shape);
    }
    DrawIcon(p, art->second.icon, iconBox.translated(nudge), icon);
    p.end();
    KeyOutside(image, cover);
    return image;
  };
  QImage mask = NewImage(size, Qt::black);
  KeyOutside(mask, cover);
  return {{"normal", draw(Normal)}, {"hover", draw(Hover)}, {"press", draw(Press)},
          {"disable", draw(Disable)}, {"mask", mask}};
}

std::map<QString, QImage> SliderImagesOf(const Item& item) {
  const int side = item.rect.height();
  const QSize size(side, side);
  const QRectF box(0.5, 0.5, side - 1.0, side - 1.0);
  QPainterPath shape;
  shape.addEllipse(box);
  const QImage cover = Coverage(size, shape);
  enum State { Normal, Hover, Press, Disable };
  auto thumb = [&](State state) {
    QImage image = Backdrop(item.id, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, side);
    QColor top(0xf0, 0xf3, 0xf7), bottom(0xc4, 0xcb, 0xd6), dot = kAccent;
    if (state == Hover) top = Qt::white, bottom = QColor(0xe0, 0xe6, 0xee), dot = kAccentLight;
    if (state == Press) top = kAccent.lighter(125), bottom = kAccentDeep, dot = Qt::white;
    if (state == Disable) top = QColor(0x5e, 0x64, 0x6f), bottom = QColor(0x47, 0x4c, 0x55);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(0x08, 0x0a, 0x0d), 1));
    p.setBrush(g);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    if (state == Hover) {
      p.setPen(QPen(kAccent, 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box.adjusted(1.2, 1.2, -1.2, -1.2));
    }
    if (state != Disable) {
      p.setPen(Qt::NoPen);
      p.setBrush(dot);
      p.drawEllipse(box.center(), side * 0.16, side * 0.16);
    }
    p.end();
    KeyOutside(image, cover);
    return image;
  };
  // The played part: the track's rows in the accent colour, the rest keyed.
  QImage blank = NewImage(QSize(8, side));
  const int cy = side / 2;
  for (int x = 0; x < 8; ++x) {
    blank.setPixelColor(x, cy - 2, kAccent.lighter(130));
    blank.setPixelColor(x, cy - 1, kAccent);
    blank.setPixelColor(x, cy, kAccent);
    blank.setPixelColor(x, cy + 1, kAccentDeep);
  }
  return {{"thumb_normal", thumb(Normal)}, {"thumb_hover", thumb(Hover)},
          {"thumb_press", thumb(Press)}, {"thumb_disable", thumb(Disable)}, {"blank", blank}};
}

QImage Arrow(QSize size, const QColor& fill, int direction /* 0 up, 1 down, 2 left, 3 right */) {
  QImage image = NewImage(size, fill);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2c, 0x32, 0x44), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  const QPointF c(size.width() / 2.0, size.height() / 2.0);
  const qreal r = size.width() * 0.22;
  QPolygonF tri;
  switch (direction) {
    case 0: tri << c + QPointF(-r, r * 0.55) << c + QPointF(r, r * 0.55) << c + QPointF(0, -r * 0.7); break;
    case 1: tri << c + QPointF(-r, -r * 0.55) << c + QPointF(r, -r * 0.55) << c + QPointF(0, r * 0.7); break;
    case 2: tri << c + QPointF(r * 0.55, -r) << c + QPointF(r * 0.55, r) << c + QPointF(-r * 0.7, 0); break;
    default: tri << c + QPointF(-r * 0.55, -r) << c + QPointF(-r * 0.55, r) << c + QPointF(r * 0.7, 0); break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xc9, 0xcf, 0xda));
  p.drawPolygon(tri);
  return image;
}

QImage Thumb(QSize size, bool horizontal) {
  QImage image = NewImage(size, QColor(74, 82, 107));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, horizontal ? 0 : size.width(), horizontal ? size.height() : 0);
  g.setColorAt(0, QColor(0x9a, 0xa4, 0xc8));
  g.setColorAt(1, QColor(0x6e, 0x78, 0x9e));
  p.setPen(QPen(QColor(0x2c, 0x32, 0x44), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 3, 3);
  return image;
}

std::map<QString, QImage> ListImagesOf(const Item&) {
  const int header = 24, bar = 14;
  auto headerPiece = [header](int width, bool divider) {
    QImage image = NewImage(QSize(width, header));
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, header);
    g.setColorAt(0, QColor(0x33, 0x39, 0x47));
    g.setColorAt(1, QColor(0x24, 0x29, 0x33));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(0, 0, width, 1), QColor(0x45, 0x4d, 0x5e));
    p.fillRect(QRect(0, header - 1, width, 1), kLine);
    if (divider) {
      p.fillRect(QRect(width - 2, 4, 1, header - 8), kLine);
      p.fillRect(QRect(width - 1, 4, 1, header - 8), QColor(0x45, 0x4d, 0x5e));
    }
    return image;
  };
  QImage hSpan = NewImage(QSize(8, bar), QColor(76, 85, 118));
  QPainter(&hSpan).fillRect(QRect(0, bar / 2 - 1, 8, 2), QColor(0x3a, 0x41, 0x5a));
  QImage vSpan = NewImage(QSize(bar, 8), QColor(74, 82, 107));
  QPainter(&vSpan).fillRect(QRect(bar / 2 - 1, 0, 2, 8), QColor(0x38, 0x3f, 0x56));
  auto cap = [bar](bool top) {
    QImage image = NewImage(QSize(bar, 4), QColor(74, 82, 107));
    QPainter(&image).fillRect(QRect(0, top ? 0 : 3, bar, 1), QColor(0x2c, 0x32, 0x44));
    return image;
  };
  return {{"col_hdr_start", headerPiece(6, false)},
          {"col_hdr_span", headerPiece(8, false)},
          {"col_hdr_end", headerPiece(2, true).copy(0, 0, 2, header)},
          {"hor_scrollbar_left_arrow", Arrow(QSize(bar, bar), QColor(76, 85, 118), 2)},
          {"hor_scrollbar_right_arrow", Arrow(QSize(bar, bar), QColor(76, 85, 118), 3)},
          {"hor_scrollbar_thumb", Thumb(QSize(40, bar), true)},
          {"hor_scrollbar_span", hSpan},
          {"ver_scrollbar_top", cap(true)},
          {"ver_scrollbar_bottom", cap(false)},
          {"ver_scrollbar_up_arrow", Arrow(QSize(bar, bar), QColor(74, 82, 107), 0)},
          {"ver_scrollbar_down_arrow", Arrow(QSize(bar, bar), QColor(74, 82, 107), 1)},
          {"ver_scrollbar_span", vSpan},
          {"ver_scrollbar_thumb", Thumb(QSize(bar, 40), false)}};
}

std::map<QString, QImage> DummyImagesOf(const Item& item) {
  QImage bg;
  switch (item.id) {
    case 0x1000001b:
    case 0x1000001c:
      bg = NewImage(QSize(16, 9), Qt::black);
      break;
    case 0x10000028: {  // the map's place before the page shows: a faint grid
      bg = NewImage(QSize(64, 64), QColor(0x1c, 0x21, 0x29));
      QPainter p(&bg);
      p.setPen(QColor(0x25, 0x2b, 0x35));
      p.drawLine(0, 31, 63, 31);
      p.drawLine(31, 0, 31, 63);
      break;
    }
    case 0x1000006A: {  // picture area: a dark checkerboard
      bg = NewImage(QSize(16, 16), QColor(0x14, 0x17, 0x1c));
      QPainter p(&bg);
      p.fillRect(QRect(0, 0, 8, 8), QColor(0x1a, 0x1e, 0x24));
      p.fillRect(QRect(8, 8, 8, 8), QColor(0x1a, 0x1e, 0x24));
      break;
    }
    default:
      bg = NewImage(QSize(8, 8), QColor(0x15, 0x18, 0x1e));
      break;
  }
  return {{"bg", bg}};
}

// Writes a 24-bit bottom-up BMP (14-byte file header, 40-byte info header).
bool WriteBmp(const QImage& source, const QString& path) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  const int stride = (w * 3 + 3) / 4 * 4;
  const quint32 pixels = static_cast<quint32>(stride * h);
  QByteArray out;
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
    auto text = [](const tinyxml2::XMLElement* parent, const char* name) -> QString {
      const auto* child = parent ? parent->FirstChildElement(name) : nullptr;
      return child && child->GetText() ? QString::fromUtf8(child->GetText()) : QString();
    };
    Item item;
    item.kind = text(e, "type");
    if (item.kind == "counter") continue;
    item.id = static_cast<std::int32_t>(text(e, "id").toUInt(nullptr, 16));
    const auto* location = e->FirstChildElement("location");
    const auto* size = e->FirstChildElement("size");
    item.rect = QRect(text(location, "x").toInt(), text(location, "y").toInt(),
                      text(size, "width").toInt(), text(size, "height").toInt());
    if (const auto* images = e->FirstChildElement("image")) {
      for (const auto* role = images->FirstChildElement(); role; role = role->NextSiblingElement())
        item.images.emplace_back(QString::fromUtf8(role->Name()), text(images, role->Name()));
    }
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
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
    std::map<QString, QImage> images;
    if (item.kind == "static") images = StaticImagesOf(item);
    else if (item.kind == "button") images = ButtonImagesOf(item);
    else if (item.kind == "slider") images = SliderImagesOf(item);
    else if (item.kind == "list") images = ListImagesOf(item);
    else if (item.kind == "dummy") images = DummyImagesOf(item);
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
