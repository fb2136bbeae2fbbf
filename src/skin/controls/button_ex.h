#pragma once
// The skinned push button: four state images (normal, hover, press, disable),
// an optional mask shape, recolouring to the base colour, and a command to
// its notify target when clicked, optionally repeated while held.
#include <array>

#include "platform/window_timers.h"
#include "skin/controls/base_wnd.h"
#include "skin/skin_items.h"

inline constexpr std::uint32_t BTN_COLORIZE = 0x20000;  // recolour to baseColor's hue
inline constexpr std::uint32_t BTN_SHAPED = 0x40000;    // window cut to the mask image
inline constexpr std::uint32_t BTN_SHADES = 0x100000;   // hover 20 lighter, press 20 darker
inline constexpr std::uint32_t BTN_REPEAT = 0x200000;   // repeat the command while held

class CButtonEx : public CBaseWnd {
  Q_OBJECT
 public:
  enum State { kNormal = 1, kHover = 2, kPress = 3, kDisable = 4 };
  enum Image { kImageNormal, kImageHover, kImagePress, kImageDisable, kImageMask, kImageCount };

  static constexpr std::uint32_t kRepeatTimer = 1;
  static constexpr int kRepeatFirstMs = 600;
  static constexpr int kRepeatNextMs = 500;

  explicit CButtonEx(QWidget* parent = nullptr);
  ~CButtonEx() override;

  bool Create(QWidget* parent, const QRect& rect, int controlId, bool visible = true) override;

  // The skin item's five images (any may be null). The button recolours its
  // own copies when the flags ask for it; the skin's stay as they are.
  bool SetImages(const QImage& normal, const QImage& hover, const QImage& press,
                 const QImage& disable, const QImage& mask);
  bool SetImages(const ButtonImages& set);
  const QImage& ImageInUse(Image which) const { return images[which]; }

  void DrawContent(QPainter& dc) override;

  // The state drawn last.
  State CurrentState() const { return state; }
  const WindowTimers& Timers() const { return timers; }
  // A tick of one of the button's timers.
  void OnTimer(std::uint32_t id);

  std::array<int, kImageCount> resourceIds{};  // used only without a normal skin image

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FitWindow();
  bool IsUnderCursor(const QPoint& clientPoint) const;
  void Notify(bool post);

  std::array<QImage, kImageCount> images;
  std::array<QImage, kImageCount> skinImages;
  State state = kNormal;
  bool shapeEmpty = false;  // shaped without a mask: nothing to see or click
  WindowTimers timers;
};
