/*
 * Holds the parsed skin items and the table of which control stands on which label, and turns the
 * two into positions inside a label's picture. ReadDescription must fill `items` first; after that
 * the drawing code reads it through ItemOf and RectOnParent.
 */
#include "skin_model.h"

#include <cstdio>
#include <cstdlib>

std::map<std::int32_t, Item> items;

// Never returns without an item: an unknown id prints a message and ends the program with status
// 1, so callers need no check.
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

QImage NewImage(QSize size, const QColor& fill) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// Subtracts the parent's corner from the item's own: an item at (120, 50) on a parent at (100, 40)
// gives (20, 10), with its size unchanged. Only the direct parent counts, even if that one stands
// on another label. An item without a parent is placed at (0, 0).
QRect RectOnParent(std::int32_t id) {
  const QRect own = ItemOf(id).rect;
  const auto parent = kParent.find(id);
  if (parent == kParent.end()) return QRect(QPoint(0, 0), own.size());
  return own.translated(-ItemOf(parent->second).rect.topLeft());
}

