#pragma once
// The skinned horizontal slider: a thumb image over a track whose played part
// is tiled with the blank image; WM_HSCROLL to the notify target while the
// thumb is dragged (code 5) and when it is let go (code 8).
#include <array>

#include "skin/controls/base_wnd.h"
#include "skin/skin_items.h"

inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_ENDSCROLL = 8;

// Left and right edges of the thumb; top 0, bottom the thumb's height.
struct SliderGeometry {
  QRect client;             // the slider's client area
  int trackLeft = 0, trackRight = 0;   // free space at the track's ends
  int marginLeft = 0, marginRight = 0; // undrawn columns of the thumb image
  int thumbWidth = 0, thumbHeight = 0; // of the thumb normal image
  int minimum = 0, maximum = 100;

  int HalfThumb() const { return (marginLeft + thumbWidth - marginRight) / 2; }
  QRect ThumbRect(int position) const;
  // Unclamped position of client x.
  int PositionAt(int x) const;
};

class CSliderCtrlEx : public CBaseWnd {
  Q_OBJECT
 public:
  enum Image { kThumbNormal, kThumbHover, kThumbPress, kThumbDisable, kBlank, kImageCount };

  explicit CSliderCtrlEx(QWidget* parent = nullptr);
  ~CSliderCtrlEx() override;

  // Takes skinImages into use (or the resource ids when the thumb normal
  // image is missing).
  void ApplyImages();
  // Stores the skin item's images in skinImages and applies them.
  void SetImages(const SliderImages& set);

  // maximum = m (at least 0), minimum 0, position kept in range; no repaint.
  void SetRangeMax(int m);
  void SetPos(int p);
  int GetPos() const { return position; }
  int GetRangeMax() const { return maximum; }
  int GetRangeMin() const { return minimum; }

  SliderGeometry Geometry() const;
  QRect ThumbRect() const { return Geometry().ThumbRect(position); }
  bool IsOverThumb() const { return overThumb; }

  void DrawContent(QPainter& dc) override;
  void OnMouseLeave() override;

  std::array<QImage, kImageCount> skinImages;
  std::array<int, kImageCount> resourceIds{};
  QMargins thumbMargins;  // left, top, right, bottom of the thumb image left undrawn
  QMargins trackMargins;  // left and right are kept free at the track's ends

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int ClampedPositionAt(int x) const;
  // The high word carries the position's low 16 bits; owners whose range
  // exceeds 65535 read GetPos() instead.
  void Notify(int code);

  int minimum = 0;
  int maximum = 100;
  int position = 0;
  std::array<QImage, kImageCount> images;
  bool overThumb = false;
};
