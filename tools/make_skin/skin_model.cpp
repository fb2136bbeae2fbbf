#include "skin_model.h"

#include <cstdio>
#include <cstdlib>

#include "skin/skin_components.h"

using namespace skin_component;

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
    {kClose, kTitleBar}, {kMinimise, kTitleBar}, {kProgress, kBottomBar},
    {kShowList, kBottomBar}, {kPrevious, kBottomBar}, {kPlay, kBottomBar},
    {kPause, kBottomBar}, {kStop, kBottomBar}, {kStep, kBottomBar},
    {kNext, kBottomBar}, {kSnapshotMenu, kBottomBar}, {kDefog, kBottomBar},
    {kMap, kBottomBar}, {kVolume, kSubPanel}, {kRate, kSubPanel},
    {kSpeedText, kBottomBar}, {kKmh, kBottomBar}, {kMph, kBottomBar},
    {kSubPanel, kBottomBar}, {kRateText, kBottomBar},
    // control panel
    {kPanelPrevious, kPanelBackground}, {kPanelPlay, kPanelBackground}, {kPanelPause, kPanelBackground},
    {kPanelStop, kPanelBackground}, {kPanelStep, kPanelBackground}, {kPanelNext, kPanelBackground},
    {kPanelSnapshotMenu, kPanelBackground}, {kPanelDefog, kPanelBackground}, {kPanelProgress, kPanelBackground},
    {kPanelVolume, kPanelBackground}, {kPanelRate, kPanelBackground}, {kPanelSpeedText, kPanelBackground},
    {kPanelKmh, kPanelBackground}, {kPanelMph, kPanelBackground}, {kPanelRateText, kPanelBackground},
    // list panel
    {kListAdd, kListBar}, {kListDelete, kListBar}, {kListClose, kListBar},
    // map panel
    {kMapClose, kMapTitleBar},
    // defog dialog
    {kDefogClose, kDefogTitleBar}, {kDefogZoomIn, kDefogToolBar}, {kDefogZoomOut, kDefogToolBar},
    {kDefogFit, kDefogToolBar}, {kDefogSave, kDefogToolBar}, {kDefogPrint, kDefogToolBar},
    {kDefogStrengthFrame, kDefogToolBar}, {kDefogStrength, kDefogStrengthFrame},
    {kDefogStrengthText, kDefogStrengthFrame},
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

