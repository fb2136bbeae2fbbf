#pragma once
// The skin items: for each component id, the kind of control it is for, its
// rectangle and the bitmaps that draw it. The images belong to ResStorage;
// the image sets handed out are copies that share the pixel data (QImage is
// implicitly shared, so a control that recolours its copy detaches from it).
#include <QImage>
#include <QRect>
#include <cstdint>
#include <optional>
#include <variant>

// A "button" item: the four state images and the shape mask (magenta = outside).
struct ButtonImages {
  QImage normal;
  QImage hover;
  QImage press;
  QImage disable;
  QImage mask;
};

// A "slider" item: the thumb in its four states and the played part of the
// track ("blank"), tiled from the left edge to the thumb's centre.
struct SliderImages {
  QImage thumbNormal;
  QImage thumbHover;
  QImage thumbPress;
  QImage thumbDisable;
  QImage blank;
};

// A "static" item: a single picture (start), or a bar of start, repeated
// middle and end.
struct StaticImages {
  QImage start;
  QImage middle;
  QImage end;
};

// A "list" item: the column header, the horizontal and the vertical scrollbar.
struct ListImages {
  QImage colHdrStart;
  QImage colHdrSpan;
  QImage colHdrEnd;
  QImage horScrollbarLeftArrow;
  QImage horScrollbarRightArrow;
  QImage horScrollbarThumb;
  QImage horScrollbarSpan;
  QImage verScrollbarTop;
  QImage verScrollbarBottom;
  QImage verScrollbarUpArrow;
  QImage verScrollbarDownArrow;
  QImage verScrollbarSpan;
  QImage verScrollbarThumb;
};

// A "dummy" item: a plain rectangle, at most with a background.
struct DummyImages {
  QImage bg;
};

// A "combobox" item.
struct ComboImages {
  QImage comboLeft;
  QImage comboCenter;
  QImage comboRight;
  QImage listTop;
  QImage listLeft;
  QImage listRight;
  QImage listBottom;
};

// The image set of an item; the alternative tells the kind.
using SkinImageSet =
    std::variant<ButtonImages, SliderImages, StaticImages, ListImages, DummyImages, ComboImages>;

// The six kinds, in the order of ResStorage's tables.
enum class SkinKind { Button, Slider, Static, List, Dummy, Combobox };

// One item of the skin description.
struct SkinItem {
  std::int32_t id = 0;
  SkinImageSet images;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A rectangle as the windows use it: right and bottom lie just outside.
struct SkinRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
  bool operator==(const SkinRect&) const = default;
};

// The images of kind T from a lookup; empty images when the lookup found
// nothing or an item of another kind:
//   auto images = ImagesOf<ButtonImages>(storage.GetImages(skin_component::kClose));
template <class T>
T ImagesOf(const std::optional<SkinImageSet>& set) {
  if (set) {
    if (const T* images = std::get_if<T>(&*set)) return *images;
  }
  return T{};
}
