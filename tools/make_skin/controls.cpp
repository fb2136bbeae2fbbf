// The controls' images: buttons in their four states with their masks, slider
// thumbs and played track, the list's header and scrollbar pieces, the plain
// backgrounds.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>

#include "icons.h"
#include "skin/skin_components.h"
#include "skin_model.h"

namespace {

using namespace skin_component;

// The style decides a button's outline, the size of its icon and its state colours. The two close
// styles differ from their plain counterparts only in turning to the danger colour on hover and
// press.
enum class ButtonStyle { Square, Round, Caption, CaptionClose, SquareClose };

struct ButtonArt {
  Icon icon;
  ButtonStyle style;
};

const std::map<std::int32_t, ButtonArt> kButtons = {
    {kClose, {Icon::Close, ButtonStyle::CaptionClose}},
    {kMinimise, {Icon::Minimize, ButtonStyle::Caption}},
    {kShowList, {Icon::List, ButtonStyle::Square}},
    {kPrevious, {Icon::Previous, ButtonStyle::Square}},
    {kPlay, {Icon::Play, ButtonStyle::Round}},
    {kPause, {Icon::Pause, ButtonStyle::Round}},
    {kStop, {Icon::Stop, ButtonStyle::Square}},
    {kStep, {Icon::Step, ButtonStyle::Square}},
    {kNext, {Icon::Next, ButtonStyle::Square}},
    {kSnapshotMenu, {Icon::Snapshot, ButtonStyle::Square}},
    {kDefog, {Icon::Defog, ButtonStyle::Square}},
    {kMap, {Icon::Map, ButtonStyle::Square}},
    {kPanelPrevious, {Icon::Previous, ButtonStyle::Square}},
    {kPanelPlay, {Icon::Play, ButtonStyle::Round}},
    {kPanelPause, {Icon::Pause, ButtonStyle::Round}},
    {kPanelStop, {Icon::Stop, ButtonStyle::Square}},
    {kPanelStep, {Icon::Step, ButtonStyle::Square}},
    {kPanelNext, {Icon::Next, ButtonStyle::Square}},
    {kPanelSnapshotMenu, {Icon::Snapshot, ButtonStyle::Square}},
    {kPanelDefog, {Icon::Defog, ButtonStyle::Square}},
    {kListAdd, {Icon::Add, ButtonStyle::Square}},
    {kListDelete, {Icon::Delete, ButtonStyle::Square}},
    {kListClose, {Icon::Close, ButtonStyle::SquareClose}},
    {kMapClose, {Icon::Close, ButtonStyle::CaptionClose}},
    {kDefogClose, {Icon::Close, ButtonStyle::CaptionClose}},
    {kDefogZoomIn, {Icon::ZoomIn, ButtonStyle::Square}},
    {kDefogZoomOut, {Icon::ZoomOut, ButtonStyle::Square}},
    {kDefogFit, {Icon::Fit, ButtonStyle::Square}},
    {kDefogSave, {Icon::Save, ButtonStyle::Square}},
    {kDefogPrint, {Icon::Print, ButtonStyle::Square}},
};

// Pixels a shape touches at all (antialiased edges included).
QImage Coverage(QSize size, const QPainterPath& shape) {
  // Only the alpha of this image is read later: 0 where the shape doesn't reach, more than 0 from
  // the faintest edge pixel inwards.
  QImage cover(size, QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  QPainter p(&cover);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(shape, Qt::white);
  return cover;
}

// Replaces the pixels that the shape doesn't touch with the key colour. Pixels at the antialiased
// edge keep their blended colour, so the outline stays smooth on the inside and the keyed area has
// a hard border. Both images must have the same size and 32-bit pixels.
void KeyOutside(QImage& image, const QImage& cover) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const auto* c = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(c[x]) == 0) row[x] = kKey.rgb();
    }
  }
}



QImage Arrow(QSize size, const QColor& fill, int direction /* 0 up, 1 down, 2 left, 3 right */) {
  QImage image = NewImage(size, fill);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2c, 0x32, 0x44), 1));
  p.setBrush(Qt::NoBrush);
  // A pen one pixel wide is centred on its path, so the half-pixel offset makes the frame fill
  // exactly the outermost row and column of pixels.
  p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  const QPointF c(size.width() / 2.0, size.height() / 2.0);
  // The triangle scales with the tile's width: for 14 pixels r is 3.08, so the arrow pointing up
  // has its base at about y 8.7 and its tip at 4.8.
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
  // The shading runs across the bar, not along it: top to bottom for a horizontal thumb, left to
  // right for a vertical one.
  QLinearGradient g(0, 0, horizontal ? 0 : size.width(), horizontal ? size.height() : 0);
  g.setColorAt(0, QColor(0x9a, 0xa4, 0xc8));
  g.setColorAt(1, QColor(0x6e, 0x78, 0x9e));
  p.setPen(QPen(QColor(0x2c, 0x32, 0x44), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), 3, 3);
  return image;
}



}  // namespace

// Draws a button at the size of its item, once for each state, and adds a mask. The outline is
// built first and its coverage is shared by the five images, so their keyed areas agree pixel for
// pixel.
RoleImages ButtonImagesOf(const Item& item) {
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
  // The icon is a square, sized by the shorter side and centred. A 40 x 30 Square button gets an
  // 18 pixel icon at (11, 6); the same size gives 16.8 for Round and 22.5 for the caption styles.
  const qreal iconSide = style == ButtonStyle::Round ? side * 0.56
                         : (style == ButtonStyle::Caption || style == ButtonStyle::CaptionClose)
                             ? side * 0.75
                             : side * 0.6;
  const QRectF iconBox((size.width() - iconSide) / 2, (size.height() - iconSide) / 2, iconSide,
                       iconSide);
  const bool close = style == ButtonStyle::CaptionClose || style == ButtonStyle::SquareClose;

  enum State { Normal, Hover, Press, Disable };
  auto draw = [&](State state) {
    // Starts from the backdrop for this item, so that translucent fills and antialiased edges
    // blend with what is behind the button.
    QImage image = Backdrop(item.id, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor icon = kIcon;
    QPointF nudge(0, 0);
    if (style == ButtonStyle::Round) {
      // The gradient's centre lies above the middle of the button, which makes the light seem to
      // come from above. Press swaps in darker colours, so the button appears to sink.
      QRadialGradient g(box.center() - QPointF(0, box.height() * 0.3), box.width() * 0.8);
      QColor inner = kAccent.lighter(118), outer = kAccentDeep;
      if (state == Hover) inner = kAccent.lighter(140), outer = kAccent;
      if (state == Press) inner = kAccentDeep, outer = kAccentDeep.darker(140);
      if (state == Disable) inner = QColor(0x3c, 0x42, 0x4d), outer = QColor(0x2a, 0x2f, 0x38);
      g.setColorAt(0, inner);
      g.setColorAt(1, outer);
      p.setPen(QPen(state == Disable ? QColor(0x22, 0x26, 0x2d) : QColor(0x0b, 0x2a, 0x4d), 1));
      p.setBrush(g);
      // Drawn half a pixel inside the box, so that the outer edge of the one-pixel pen falls on
      // the outline used for the coverage.
      p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
      if (state == Hover) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
      }
      icon = state == Disable ? QColor(0x70, 0x76, 0x80) : Qt::white;
      // Only the icon moves down by a pixel; the button's body stays in place and keeps matching
      // the mask.
      if (state == Press) nudge = QPointF(0, 1);
    } else {
      // Both colours start out transparent, so Normal and Disable show the bare backdrop with the
      // icon, and the outline appears only on hover and press.
      QColor fill = Qt::transparent, edge = Qt::transparent;
      switch (state) {
        case Normal:
          break;
        case Hover:
          // An alpha of 26 lightens the backdrop by about a tenth, so its pattern still shows
          // through; the close styles cover it with the danger colour instead.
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
    // Painting has to be finished before KeyOutside changes the pixels directly. Keying comes
    // last, so that whatever the pen or icon left outside the shape is removed too.
    p.end();
    KeyOutside(image, cover);
    return image;
  };
  // Black where the button is and the key colour elsewhere, with the same border as the state
  // images.
  QImage mask = NewImage(size, Qt::black);
  KeyOutside(mask, cover);
  return {{"normal", draw(Normal)}, {"hover", draw(Hover)}, {"press", draw(Press)},
          {"disable", draw(Disable)}, {"mask", mask}};
}

// The thumb is a circle as wide as the item is high; the item's width plays no part. As with the
// buttons, one coverage image keys the four states alike.
RoleImages SliderImagesOf(const Item& item) {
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
    // A disabled thumb has no dot, so it differs from the others by more than its greyer colours.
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
  // For a height of 16, cy is 8 and the track takes rows 6 to 9, centred in the image. The height
  // has to be at least 4, or some of the four rows would fall outside it.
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

// Takes nothing from the item: each list gets the same pieces, with a header 24 pixels high and
// scrollbars 14 pixels thick.
RoleImages ListImagesOf(const Item&) {
  const int header = 24, bar = 14;
  // The pieces share one gradient and the same lines at top and bottom, so they join without a
  // visible seam. The divider is a dark line beside a light one in the last two columns, and stops
  // 4 pixels short of the top and bottom.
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
  // Rows 6 and 7 of the 14 form a groove along the middle. The temporary painter ends with the
  // statement, so the image is free again when it is put into the result.
  QPainter(&hSpan).fillRect(QRect(0, bar / 2 - 1, 8, 2), QColor(0x3a, 0x41, 0x5a));
  QImage vSpan = NewImage(QSize(bar, 8), QColor(74, 82, 107));
  QPainter(&vSpan).fillRect(QRect(bar / 2 - 1, 0, 2, 8), QColor(0x38, 0x3f, 0x56));
  // The end caps are 4 pixels high and have a dark line on their outer side: row 0 for the top,
  // row 3 for the bottom.
  auto cap = [bar](bool top) {
    QImage image = NewImage(QSize(bar, 4), QColor(74, 82, 107));
    QPainter(&image).fillRect(QRect(0, top ? 0 : 3, bar, 1), QColor(0x2c, 0x32, 0x44));
    return image;
  };
  // The arrows are given the same ground colour as the span of their own scrollbar, so a change to
  // one colour has to be made in both places.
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

RoleImages DummyImagesOf(const Item& item) {
  QImage bg;
  switch (item.id) {
    case kVideo0:
    case kVideo1:
      bg = NewImage(QSize(16, 9), Qt::black);
      break;
    case kMapBrowser: {  // the map's place before the page shows: a faint grid
      bg = NewImage(QSize(64, 64), QColor(0x1c, 0x21, 0x29));
      QPainter p(&bg);
      p.setPen(QColor(0x25, 0x2b, 0x35));
      p.drawLine(0, 31, 63, 31);
      p.drawLine(31, 0, 31, 63);
      break;
    }
    case kDefogPictureArea: {  // picture area: a dark checkerboard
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
