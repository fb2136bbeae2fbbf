#pragma once
// The two caption texts over the picture (brand, speed and position; date
// and time): where they go on the 1280 x 720 canvas and in which colours.
// Each text is drawn over a dark copy of itself 2 pixels right and down.
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class TextOverlay;

struct CaptionPlacement {
  int id;  // overlay id: the shadow lies below the light text
  std::uint32_t colour;
  int left1, top1, left2, top2;  // text 1 runs to (800, 800), text 2 to (1500, 800)
};
inline constexpr CaptionPlacement kCaptionPlacements[] = {
    {3, 0xFF646464, 62, 617, 1032, 617},  // the shadow
    {5, 0xFFF0F0F0, 60, 615, 1030, 615},  // the text
};
inline constexpr int kCaptionRight1 = 800, kCaptionRight2 = 1500, kCaptionBottom = 800;

// A two-text caption overlay: each text in its rectangle (left, top, right,
// bottom; right and bottom outside it), alpha 255, font height 30, "Ariel".
std::unique_ptr<TextOverlay> CaptionTextOverlay(const char16_t* text1, const QRect& rect1, const char16_t* text2,
                                                const QRect& rect2, std::uint32_t colour);
inline QRect CaptionRect(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Both placements drawn in canvas coordinates, shadow first, as the picture
// on screen shows them.
void DrawCaptions(QPainter& painter, const std::u16string& text1, const std::u16string& text2);
