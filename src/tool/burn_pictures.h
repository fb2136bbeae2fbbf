#pragma once
// The pictures of a clip with the captions burned in: each decoded (or
// defogged, burn_defog.h) picture becomes one for the encoder (8-bit YUV
// 4:2:0 at the clip's size), with the two caption texts of its second drawn over
// it as the viewer draws them over the picture on screen.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

// Full-range YUV out of a conversion when the clip is full range.
void SetOutputRange(SwsContext* c, bool full);

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using BurnFrame = std::unique_ptr<AVFrame, FrameFree>;

class BurnPictures {
 public:
  BurnPictures(int width, int height, AVColorRange range);
  ~BurnPictures();
  BurnPictures(const BurnPictures&) = delete;
  BurnPictures& operator=(const BurnPictures&) = delete;

  // The captions of the pictures that follow (a new second or recording);
  // drawn again only when they change.
  void SetCaptions(const std::u16string& text1, const std::u16string& text2);
  // The encoder's picture made of a decoded one; null with error set on a
  // failure. It stays valid until the next call.
  AVFrame* Make(const AVFrame* decoded, QString* error);

 private:
  void DrawBand();
  void BlendBand(AVFrame* picture) const;

  const int width, height;
  const AVColorRange range;
  BurnFrame out;
  SwsContext* toOut = nullptr;  // decoded -> out, when it differs
  std::u16string text1, text2;
  bool captionsDrawn = false;
  // The rows from bandTop down hold the captions: per pixel its cover
  // (0..255) and the luma it adds; per 2 x 2 block the mean cover and the
  // chroma it adds.
  int bandTop = 0;
  std::vector<std::uint8_t> cover, lumaAdd, chromaCover, uAdd, vAdd;
};
