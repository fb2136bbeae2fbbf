// The skin built into the resource archive beside the program: every
// component id that the windows look up, with every image of its kind, and
// a main window whose video area is 16:9 at the skin size.
#include <gtest/gtest.h>

#include "skin/archive_key.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "support/built_skin.h"
#include "support/test_paths.h"

namespace {

enum class Want { Button, Slider, Static, List, Rect };

struct Component {
  std::int32_t id;
  Want kind;
};

// The ids each window looks up: main view, control panel, list panel, map
// panel, defog dialog. Rect: only the rectangle is used.
const Component kComponents[] = {
    // main view
    {0x1000001e, Want::Rect}, {0x1000001b, Want::Rect}, {0x1000001c, Want::Rect},
    {0x10000016, Want::Static}, {0x10000002, Want::Button}, {0x10000003, Want::Button},
    {0x10000017, Want::Static}, {0x10000019, Want::Static}, {0x1000001a, Want::Static},
    {0x1000000b, Want::Button}, {0x1000000c, Want::Button}, {0x10000011, Want::Button},
    {0x1000000d, Want::Button}, {0x1000000e, Want::Button}, {0x1000000f, Want::Button},
    {0x10000010, Want::Button}, {0x10000013, Want::Button}, {0x10000012, Want::Button},
    {0x10000008, Want::Button}, {0x1000000a, Want::Static}, {0x10000005, Want::Slider},
    {0x10000009, Want::Slider}, {0x10000015, Want::Slider}, {0x1000005d, Want::Static},
    {0x1000002a, Want::Static}, {0x1000002b, Want::Static}, {0x10000029, Want::Static},
    {0x100000CD, Want::Rect}, {0x10000027, Want::Rect},
    // control panel
    {0x10000001, Want::Static}, {0x10000040, Want::Button}, {0x10000041, Want::Button},
    {0x10000042, Want::Button}, {0x10000043, Want::Button}, {0x10000044, Want::Button},
    {0x10000045, Want::Button}, {0x10000046, Want::Button}, {0x10000047, Want::Button},
    {0x10000049, Want::Slider}, {0x1000004A, Want::Slider}, {0x10000048, Want::Slider},
    {0x1000005E, Want::Static}, {0x1000002C, Want::Static}, {0x1000002D, Want::Static},
    {0x1000004B, Want::Static},
    // list panel
    {0x100000c8, Want::Static}, {0x100000c9, Want::Static}, {0x100000ca, Want::Button},
    {0x100000cb, Want::Button}, {0x100000cc, Want::Button}, {0x10000006, Want::List},
    // map panel
    {0x10000028, Want::Rect}, {0x10000022, Want::Static}, {0x10000026, Want::Button},
    {0x10000023, Want::Static}, {0x10000024, Want::Static}, {0x10000025, Want::Static},
    // defog dialog
    {0x1000006F, Want::Rect}, {0x1000006C, Want::Button}, {0x1000006D, Want::Button},
    {0x1000006E, Want::Button}, {0x10000070, Want::Button}, {0x10000071, Want::Button},
    {0x10000072, Want::Button}, {0x10000065, Want::Static}, {0x10000066, Want::Static},
    {0x10000068, Want::Static}, {0x10000069, Want::Static}, {0x10000076, Want::Slider},
    {0x10000077, Want::Static}, {0x1000006A, Want::Rect},
};

bool Keyed(QRgb pixel) { return (pixel & 0xffffff) == 0xff00ff; }

class ShippedSkin : public BuiltSkinTest {
 protected:
};

TEST_F(ShippedSkin, EveryComponentHasAnItemWithEveryImageOfItsKind) {
  for (const Component& c : kComponents) {
    SCOPED_TRACE(testing::Message() << std::hex << "component 0x" << c.id);
    const SkinRect rect = storage->GetRect(c.id);
    EXPECT_GT(rect.Width(), 0);
    EXPECT_GT(rect.Height(), 0);
    const auto set = storage->GetImages(c.id);
    ASSERT_TRUE(set);
    std::vector<QImage> images;
    if (const auto* b = std::get_if<ButtonImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Button);
      images = {b->normal, b->hover, b->press, b->disable, b->mask};
      // The button takes the normal image's size; every state matches it.
      EXPECT_EQ(b->normal.size(), rect.ToQRect().size());
      for (const QImage& image : images) EXPECT_EQ(image.size(), b->normal.size());
      EXPECT_TRUE(Keyed(b->mask.pixel(0, 0))) << "a shaped button's corner lies outside";
      EXPECT_FALSE(Keyed(b->mask.pixel(b->mask.width() / 2, b->mask.height() / 2)));
      EXPECT_NE(b->normal, b->hover);
      EXPECT_NE(b->normal, b->press);
      EXPECT_NE(b->normal, b->disable);
      EXPECT_NE(b->hover, b->press);
    } else if (const auto* s = std::get_if<SliderImages>(&*set)) {
      EXPECT_EQ(c.kind, Want::Slider);
      images = {s->thumbNormal, s->thumbHover, s->thumbPress, s->thumbDisable, s->blank};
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
      ADD_FAILURE() << "unexpected kind";
    }
    for (std::size_t i = 0; i < images.size(); ++i) EXPECT_FALSE(images[i].isNull()) << "image " << i;
  }
}

TEST_F(ShippedSkin, TheMainWindowFitsTogether) {
  const SkinRect frame = storage->GetRect(0x1000001e);
  const SkinRect video = storage->GetRect(0x1000001b);
  const SkinRect left = storage->GetRect(0x10000017), right = storage->GetRect(0x10000019);
  const SkinRect title = storage->GetRect(0x10000016), bar = storage->GetRect(0x1000001a);
  EXPECT_EQ(video.Width() * 9, video.Height() * 16) << "the video area is 16:9";
  EXPECT_EQ(video.Width() % 4, 0);
  EXPECT_EQ(video.Height() % 2, 0);
  EXPECT_EQ(video.left, left.Width());
  EXPECT_EQ(frame.Width(), left.Width() + video.Width() + right.Width());
  EXPECT_EQ(video.top, title.Height());
  EXPECT_EQ(frame.Height(), title.Height() + video.Height() + bar.Height());
  EXPECT_EQ(bar.bottom, frame.bottom);
  EXPECT_EQ(storage->GetRect(0x1000001c), video);
  // Play and pause share one place; the two docked panels fit under the frame.
  EXPECT_EQ(storage->GetRect(0x1000000c), storage->GetRect(0x10000011));
  EXPECT_EQ(storage->GetRect(0x10000041), storage->GetRect(0x10000042));
  EXPECT_LE(storage->GetRect(0x100000CD).Width() + storage->GetRect(0x10000027).Width(), frame.Width());
}

}  // namespace
