// The skin built into the resource archive beside the program: every
// component id that the windows look up, with every image of its kind, and
// a main window whose video area is 16:9 at the skin size.
#include <gtest/gtest.h>

#include "skin/archive_key.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"
#include "support/built_skin.h"
#include "support/test_paths.h"

namespace {

using namespace skin_component;

// The tests check the archive that the build produced, not one made for the test. One storage is
// loaded for the whole suite and both tests just read from it. The first walks a table that pairs
// component ids with the kind expected of them, and checks each item's rectangle and images; the
// second checks that the main window's rectangles join without gaps. A window that starts to look
// up another id needs a row in the table, or its absence from the archive would go unnoticed here.
enum class Want { Button, Slider, Static, List, Rect };

struct Component {
  std::int32_t id;
  // Compared with the type of image set that the lookup returns. Rect stands for a dummy item,
  // which must still have a background image.
  Want kind;
};

// The ids each window looks up: main view, control panel, list panel, map
// panel, defog dialog. Rect: only the rectangle is used.
const Component kComponents[] = {
    // main view
    {kFrame, Want::Rect}, {kVideo0, Want::Rect}, {kVideo1, Want::Rect}, {kTitleBar, Want::Static},
    {kClose, Want::Button}, {kMinimise, Want::Button}, {kLeftBorder, Want::Static}, {kRightBorder, Want::Static},
    {kBottomBar, Want::Static}, {kPrevious, Want::Button}, {kPlay, Want::Button}, {kPause, Want::Button},
    {kStop, Want::Button}, {kStep, Want::Button}, {kNext, Want::Button}, {kSnapshotMenu, Want::Button},
    {kDefog, Want::Button}, {kMap, Want::Button}, {kShowList, Want::Button}, {kSubPanel, Want::Static},
    {kVolume, Want::Slider}, {kRate, Want::Slider}, {kProgress, Want::Slider}, {kSpeedText, Want::Static},
    {kKmh, Want::Static}, {kMph, Want::Static}, {kRateText, Want::Static}, {kListPanel, Want::Rect},
    {kMapPanel, Want::Rect},
    // control panel
    {kPanelBackground, Want::Static}, {kPanelPrevious, Want::Button}, {kPanelPlay, Want::Button},
    {kPanelPause, Want::Button}, {kPanelStop, Want::Button}, {kPanelStep, Want::Button}, {kPanelNext, Want::Button},
    {kPanelSnapshotMenu, Want::Button}, {kPanelDefog, Want::Button}, {kPanelVolume, Want::Slider},
    {kPanelRate, Want::Slider}, {kPanelProgress, Want::Slider}, {kPanelSpeedText, Want::Static},
    {kPanelKmh, Want::Static}, {kPanelMph, Want::Static}, {kPanelRateText, Want::Static},
    // list panel
    {kListBackground, Want::Static}, {kListBar, Want::Static}, {kListAdd, Want::Button}, {kListDelete, Want::Button},
    {kListClose, Want::Button}, {kList, Want::List},
    // map panel
    {kMapBrowser, Want::Rect}, {kMapTitleBar, Want::Static}, {kMapClose, Want::Button},
    {kMapLeftBorder, Want::Static}, {kMapRightBorder, Want::Static}, {kMapBottomBorder, Want::Static},
    // defog dialog
    {kDefogDialog, Want::Rect}, {kDefogSave, Want::Button}, {kDefogPrint, Want::Button}, {kDefogClose, Want::Button},
    {kDefogZoomIn, Want::Button}, {kDefogZoomOut, Want::Button}, {kDefogFit, Want::Button},
    {kDefogTitleBar, Want::Static}, {kDefogToolBar, Want::Static}, {kDefogRule, Want::Static},
    {kDefogStrengthFrame, Want::Static}, {kDefogStrength, Want::Slider}, {kDefogStrengthText, Want::Static},
    {kDefogPictureArea, Want::Rect},
};

// Magenta marks the pixels outside a button's shape. The alpha byte is masked off first, since a
// QRgb carries it in its top eight bits.
bool Keyed(QRgb pixel) { return (pixel & 0xffffff) == 0xff00ff; }

class ShippedSkin : public BuiltSkinTest {
 protected:
};

TEST_F(ShippedSkin, EveryComponentHasAnItemWithEveryImageOfItsKind) {
  for (const Component& c : kComponents) {
    // Adds the id in hexadecimal to failures within this round, as the checks below do not name
    // the component.
    SCOPED_TRACE(testing::Message() << std::hex << "component 0x" << c.id);
    const SkinRect rect = storage->GetRect(c.id);
    EXPECT_GT(rect.Width(), 0);
    EXPECT_GT(rect.Height(), 0);
    const auto set = storage->GetImages(c.id);
    // Fatal on purpose: the set is dereferenced below. The first id without an item therefore ends
    // the test, and later rows are not checked.
    ASSERT_TRUE(set);
    std::vector<QImage> images;
    // get_if returns null unless the set holds that type, so the chain finds the kind the archive
    // really has, and each branch compares it with the kind wanted.
    if (const auto* b = std::get_if<ButtonImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Button);
      images = {b->normal, b->hover, b->press, b->disable, b->mask};
      // The button takes the normal image's size; every state matches it.
      EXPECT_EQ(b->normal.size(), rect.ToQRect().size());
      // A state of another size would not cover the same area as the normal image, and the mask
      // has to match it pixel for pixel.
      for (const QImage& image : images) EXPECT_EQ(image.size(), b->normal.size());
      EXPECT_TRUE(Keyed(b->mask.pixel(0, 0))) << "a shaped button's corner lies outside";
      // Together with the corner check this rules out a mask that is magenta throughout, or one
      // without any magenta.
      EXPECT_FALSE(Keyed(b->mask.pixel(b->mask.width() / 2, b->mask.height() / 2)));
      // Hover, press and disable must differ from normal, and hover from press, so that the user
      // can see the change. Disable is not compared with hover or press.
      EXPECT_NE(b->normal, b->hover);
      EXPECT_NE(b->normal, b->press);
      EXPECT_NE(b->normal, b->disable);
      EXPECT_NE(b->hover, b->press);
    } else if (const auto* s = std::get_if<SliderImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Slider);
      images = {s->thumbNormal, s->thumbHover, s->thumbPress, s->thumbDisable, s->blank};
      // Thumb and track are as high as the rectangle, and the thumb is narrower than it, which
      // leaves room to slide.
      EXPECT_EQ(s->thumbNormal.height(), rect.Height());
      EXPECT_EQ(s->blank.height(), rect.Height());
      EXPECT_LT(s->thumbNormal.width(), rect.Width());
    } else if (const auto* t = std::get_if<StaticImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Static);
      images = {t->start, t->middle, t->end};
    } else if (const auto* l = std::get_if<ListImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::List);
      images = {l->colHdrStart, l->colHdrSpan, l->colHdrEnd, l->horScrollbarLeftArrow,
                l->horScrollbarRightArrow, l->horScrollbarThumb, l->horScrollbarSpan,
                l->verScrollbarTop, l->verScrollbarBottom, l->verScrollbarUpArrow,
                l->verScrollbarDownArrow, l->verScrollbarSpan, l->verScrollbarThumb};
    } else if (const auto* d = std::get_if<DummyImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Rect);
      images = {d->bg};
    } else {
      // The image list stays empty here, so this failure is what reports the component.
      ADD_FAILURE() << "unexpected kind";
    }
    // The number follows the order of the lists above: "image 2" of a button is its press image,
    // and of a static its end image.
    for (std::size_t i = 0; i < images.size(); ++i) EXPECT_FALSE(images[i].isNull()) << "image " << i;
  }
}

TEST_F(ShippedSkin, TheMainWindowFitsTogether) {
  const SkinRect frame = storage->GetRect(kFrame);
  const SkinRect video = storage->GetRect(kVideo0);
  const SkinRect left = storage->GetRect(kLeftBorder), right = storage->GetRect(kRightBorder);
  const SkinRect title = storage->GetRect(kTitleBar), bar = storage->GetRect(kBottomBar);
  EXPECT_EQ(video.Width() * 9, video.Height() * 16) << "the video area is 16:9";
  EXPECT_EQ(video.Width() % 4, 0);
  EXPECT_EQ(video.Height() % 2, 0);
  EXPECT_EQ(video.left, left.Width());
  EXPECT_EQ(frame.Width(), left.Width() + video.Width() + right.Width());
  EXPECT_EQ(video.top, title.Height());
  EXPECT_EQ(frame.Height(), title.Height() + video.Height() + bar.Height());
  EXPECT_EQ(bar.bottom, frame.bottom);
  EXPECT_EQ(storage->GetRect(kVideo1), video);
  // Play and pause share one place; the two docked panels fit under the frame.
  EXPECT_EQ(storage->GetRect(kPlay), storage->GetRect(kPause));
  EXPECT_EQ(storage->GetRect(kPanelPlay), storage->GetRect(kPanelPause));
  EXPECT_LE(storage->GetRect(kListPanel).Width() + storage->GetRect(kMapPanel).Width(), frame.Width());
}

}  // namespace
