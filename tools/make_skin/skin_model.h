#pragma once
// What the skin's painters share: the items of the skin description, the
// palette, and where each control stands.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

// Palette.
inline const QColor kKey(255, 0, 255);  // transparent in every skin bitmap
inline const QColor kAccent(0x2f, 0x9b, 0xff);
inline const QColor kAccentLight(0x8d, 0xec, 0xff);
inline const QColor kAccentDeep(0x1a, 0x6c, 0xc8);
inline const QColor kIcon(0xc9, 0xcf, 0xda);
inline const QColor kIconDisabled(0x4b, 0x51, 0x5c);
inline const QColor kLine(0x0a, 0x0c, 0x0f);
inline const QColor kBarTop(0x27, 0x2c, 0x36);
inline const QColor kBarBottom(0x15, 0x18, 0x1e);
inline const QColor kTitleTop(0x2c, 0x31, 0x3c);
inline const QColor kTitleBottom(0x1d, 0x21, 0x29);
inline const QColor kWell(0x0d, 0x10, 0x14);
inline const QColor kWellEdge(0x33, 0x39, 0x45);
inline const QColor kDanger(0xe5, 0x48, 0x4d);
inline const QColor kListRowsColour(48, 38, 44);  // the list paints this behind its rows

// One item of the skin description.
struct Item {
  std::int32_t id = 0;
  QString kind;
  QRect rect;
  std::vector<std::pair<QString, QString>> images;  // role, member name
};

// Every item of the description, by id.
extern std::map<std::int32_t, Item> items;

// The item of an id; ends the program when the description lacks it.
const Item& ItemOf(std::int32_t id);

// Which static each slider or button stands on (its background comes from
// that label's picture).
extern const std::map<std::int32_t, std::int32_t> kParent;

// An image of that size, filled (transparent magenta unless told).
QImage NewImage(QSize size, const QColor& fill = kKey);

// The rectangle of `id` in the coordinates of the static it stands on.
QRect RectOnParent(std::int32_t id);

// The images of an item by role name.
using RoleImages = std::map<QString, QImage>;
RoleImages StaticImagesOf(const Item& item);
RoleImages ButtonImagesOf(const Item& item);
RoleImages SliderImagesOf(const Item& item);
RoleImages ListImagesOf(const Item& item);
RoleImages DummyImagesOf(const Item& item);

// The picture under a control, cut from the static it stands on.
QImage Backdrop(std::int32_t id, QSize size);
