#include "render/caption_overlays.h"

#include <QPainter>

#include "render/overlay_store.h"

std::unique_ptr<TextOverlay> CaptionTextOverlay(const char16_t* text1, const QRect& rect1, const char16_t* text2,
                                                const QRect& rect2, std::uint32_t colour) {
  return std::make_unique<TextOverlay>(text1, rect1, text2, rect2, 30, u"Ariel", colour, 255);
}

void DrawCaptions(QPainter& painter, const std::u16string& text1, const std::u16string& text2) {
  for (const CaptionPlacement& p : kCaptionPlacements)
    CaptionTextOverlay(text1.c_str(), CaptionRect(p.left1, p.top1, kCaptionRight1, kCaptionBottom), text2.c_str(),
                       CaptionRect(p.left2, p.top2, kCaptionRight2, kCaptionBottom), p.colour)
        ->Draw(painter);
}
