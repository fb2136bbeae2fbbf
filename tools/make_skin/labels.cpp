// The pictures of the labels (title bars, bars, borders, panels, readouts),
// with the tracks of the sliders that stand on them, cut into the label
// images.
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>

#include "icons.h"
#include "skin/skin_components.h"
#include "skin_model.h"

namespace {

using namespace skin_component;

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
    if (child == kRate || child == kPanelRate) RateTicks(p, slider);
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
    case kTitleBar:  // main title bar
      TitleSurface(p, size);
      Logo(p, QPoint(10, 7), 18);
      Caption(p, QRect(34, 0, 120, size.height()), "Roavix", 13, QColor(0xe6, 0xea, 0xf0),
              Qt::AlignVCenter | Qt::AlignLeft);
      break;
    case kMapTitleBar:  // map title bar
      TitleSurface(p, size);
      DrawIcon(p, Icon::Pin, QRectF(8, 5, 18, 18), kAccent);
      break;
    case kDefogTitleBar:  // defog title bar
      TitleSurface(p, size);
      DrawIcon(p, Icon::Defog, QRectF(10, 7, 22, 22), kAccent);
      break;
    case kLeftBorder:  // borders: a dark edge outside, a lit one inside
    case kRightBorder:
    case kMapLeftBorder:
    case kMapRightBorder: {
      const bool left = item.id == kLeftBorder || item.id == kMapLeftBorder;
      const QColor columns[4] = {kLine, QColor(0x22, 0x27, 0x30), QColor(0x1b, 0x1f, 0x26),
                                 QColor(0x12, 0x15, 0x1a)};
      for (int x = 0; x < size.width(); ++x) {
        const int column = left ? x : size.width() - 1 - x;
        p.fillRect(QRect(x, 0, 1, size.height()), columns[std::min(column, 3)]);
      }
      break;
    }
    case kBottomBar:  // main bottom bar
    case kListBar:  // list panel bar
    case kDefogToolBar:  // defog tool bar
      Bar(p, size);
      ChildTracks(p, item.id);
      if (item.id == kBottomBar) {
        // A faint rule between the progress row and the buttons.
        p.fillRect(QRect(16, 28, size.width() - 32, 1), QColor(0, 0, 0, 60));
        p.fillRect(QRect(16, 29, size.width() - 32, 1), QColor(255, 255, 255, 10));
      }
      break;
    case kMapBottomBorder: {  // map bottom border
      Surface(p, all, kBarTop, kBarBottom, size.height(), 0, false);
      p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kLine);
      break;
    }
    case kDefogRule:  // defog rule between picture and tools
      Surface(p, all, QColor(0x15, 0x18, 0x1e), kBarTop, size.height(), 0, false);
      p.fillRect(QRect(0, size.height() - 1, size.width(), 1), kLine);
      break;
    case kSubPanel: {  // volume and rate sub-panel: it continues the bar
      const Item& bar = ItemOf(kBottomBar);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      ChildTracks(p, item.id);
      DrawIcon(p, Icon::Speaker, QRectF(3, 1, 20, 20), QColor(0x9a, 0xa2, 0xb0));
      DrawIcon(p, Icon::Rate, QRectF(3, 23, 20, 20), QColor(0x9a, 0xa2, 0xb0));
      break;
    }
    case kSpeedText:  // speed readout
    case kKmh:
    case kMph:
    case kRateText: {
      const Item& bar = ItemOf(kBottomBar);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      if (item.id == kSpeedText) Well(p, QRectF(all), 6);
      if (item.id == kRateText) Well(p, QRectF(all), size.height() / 2.0);
      if (item.id == kKmh || item.id == kMph)
        Caption(p, all, item.id == kKmh ? "km/h" : "mph", 11, QColor(0x80, 0x88, 0x96),
                Qt::AlignVCenter | Qt::AlignLeft);
      break;
    }
    case kPanelBackground: {  // control panel background
      p.setRenderHint(QPainter::Antialiasing);
      Surface(p, all, QColor(0x2a, 0x30, 0x3b), QColor(0x14, 0x17, 0x1d), size.height(), 0, false);
      p.setPen(QPen(QColor(0x3d, 0x45, 0x55), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5));
      p.fillRect(QRect(1, 1, size.width() - 2, 1), QColor(255, 255, 255, 20));
      ChildTracks(p, item.id);
      Well(p, QRectF(RectOnParent(kPanelSpeedText)), 6);
      Well(p, QRectF(RectOnParent(kPanelRateText)), RectOnParent(kPanelRateText).height() / 2.0);
      const QRect volume = RectOnParent(kPanelVolume), rate = RectOnParent(kPanelRate);
      DrawIcon(p, Icon::Speaker, QRectF(volume.left() - 22, volume.top() - 2, 20, 20),
               QColor(0x9a, 0xa2, 0xb0));
      DrawIcon(p, Icon::Rate, QRectF(rate.left() - 22, rate.top() - 2, 20, 20),
               QColor(0x9a, 0xa2, 0xb0));
      break;
    }
    case kPanelSpeedText:  // panel labels: cut from the panel, the units with their text
    case kPanelKmh:
    case kPanelMph:
    case kPanelRateText:
      p.drawImage(0, 0, StaticPicture(kPanelBackground).copy(RectOnParent(item.id)));
      if (item.id == kPanelKmh || item.id == kPanelMph)
        Caption(p, all, item.id == kPanelKmh ? "km/h" : "mph", 11, QColor(0x80, 0x88, 0x96),
                Qt::AlignVCenter | Qt::AlignLeft);
      break;
    case kListBackground: {  // list panel background with the list's well
      Surface(p, all, QColor(0x1e, 0x22, 0x2a), QColor(0x17, 0x1a, 0x20), size.height(), 0);
      const QRect list = ItemOf(kList).rect.translated(-item.rect.topLeft());
      p.fillRect(list.adjusted(-1, -1, 1, 1), kLine);
      p.fillRect(list, kListRowsColour);
      break;
    }
    case kDefogStrengthFrame: {  // defog strength frame
      const Item& bar = ItemOf(kDefogToolBar);
      Surface(p, all, kBarTop, kBarBottom, bar.rect.height(), item.rect.top() - bar.rect.top());
      Well(p, QRectF(all), 8);
      ChildTracks(p, item.id);
      DrawIcon(p, Icon::Defog, QRectF(8, 8, 24, 24), QColor(0x9a, 0xa2, 0xb0));
      const QRect value = RectOnParent(kDefogStrengthText);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(kWellEdge, 1));
      p.setBrush(QColor(0x17, 0x1b, 0x22));
      p.drawRoundedRect(QRectF(value).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
      break;
    }
    case kDefogStrengthText:
      p.drawImage(0, 0, StaticPicture(kDefogStrengthFrame).copy(RectOnParent(item.id)));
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
    case kTitleBar: return {160, 96};
    case kBottomBar: return {24, 24};
    default: return {0, 0};
  }
}

bool Vertical(std::int32_t id) {
  return id == kLeftBorder || id == kRightBorder || id == kMapLeftBorder || id == kMapRightBorder;
}

}  // namespace

// The picture under a control, cut from the static it stands on.
QImage Backdrop(std::int32_t id, QSize size) {
  const auto parent = kParent.find(id);
  if (parent == kParent.end()) return NewImage(size, kBarBottom);
  const QRect at = RectOnParent(id);
  return StaticPicture(parent->second).copy(QRect(at.topLeft(), size));
}

RoleImages StaticImagesOf(const Item& item) {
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
