#pragma once
// The skinned label: a picture, a three-part bar or a vertical strip, an
// optional text, and (for the frame pieces) a grip that moves or resizes its
// drag target.
#include <QPointer>
#include <array>

#include "skin/controls/base_wnd.h"
#include "skin/skin_items.h"

inline constexpr std::uint32_t LBL_TILE_VERTICAL = 0x10000;  // start image repeated downwards
inline constexpr std::uint32_t LBL_THREE_PART = 0x20000;     // start, repeated middle, end
inline constexpr std::uint32_t LBL_TEXT = 0x40000;           // draw the window text
inline constexpr std::uint32_t LBL_GRIP = 0x100000;          // drags move or resize the target

// dragType bits: which parts of the label are grips.
inline constexpr std::uint32_t kGripLeft = 0x1;
inline constexpr std::uint32_t kGripRight = 0x2;
inline constexpr std::uint32_t kGripTop = 0x4;
inline constexpr std::uint32_t kGripBottom = 0x8;
inline constexpr std::uint32_t kGripMiddle = 0x20;

// Hit codes of the desktop's hit test.
enum HitCode : int {
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTMIDDLECOLUMN = 1000,
};

// Text layout bits of the text format.
inline constexpr int DT_CENTER = 0x1;
inline constexpr int DT_RIGHT = 0x2;
inline constexpr int DT_VCENTER = 0x4;
inline constexpr int DT_BOTTOM = 0x8;
inline constexpr int DT_SINGLELINE = 0x20;

// The label's mouse messages as forwarded to its notify target (sent):
// wParam bit 0 set while the left button is down, and from bit 16 up the hit
// code of the grip the last press was on (HTNOWHERE for a label without
// grips); lParam the point in the label's client coordinates (x in the low
// 16 bits, y in the high 16, each signed).
enum LabelMouseMessage : int {
  WM_MOUSEMOVE = QEvent::User + 0x0200,
  WM_LBUTTONDOWN = QEvent::User + 0x0201,
  WM_LBUTTONUP = QEvent::User + 0x0202,
};
inline LParam MakePointLParam(const QPoint& p) {
  return static_cast<LParam>((static_cast<std::uint32_t>(p.x()) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(p.y()) & 0xFFFF) << 16));
}
inline WParam LabelMouseWParam(bool buttonDown, int hitCode) {
  return (buttonDown ? 1 : 0) | (static_cast<WParam>(hitCode) << 16);
}
inline bool LabelButtonDown(WParam w) { return (w & 1) != 0; }
inline int LabelHitCode(WParam w) { return static_cast<int>((w >> 16) & 0xFFFF); }
inline QPoint PointFromLParam(LParam l) {
  return QPoint(static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF));
}

// The part of a w x h label under client point p, for the grips in dragType.
int StaticHitTest(const QSize& size, std::uint32_t dragType, const QPoint& p);
// The cursor shown over a hit code other than 0 (0 leaves it to the system).
Qt::CursorShape CursorForHitCode(int code);

class CStaticEx : public CBaseWnd {
  Q_OBJECT
 public:
  enum Image { kStart, kMiddle, kEnd, kImageCount };

  explicit CStaticEx(QWidget* parent = nullptr);
  ~CStaticEx() override;

  // Middle and end may be null.
  bool SetImages(const QImage& start, const QImage& middle, const QImage& end);
  bool SetImages(const StaticImages& set) { return SetImages(set.start, set.middle, set.end); }

  void SetWindowText(const QString& text);
  QString WindowText() const { return text; }

  void DrawContent(QPainter& dc) override;
  const QImage& StartImage() const { return images[kStart]; }
  int HitTest(const QPoint& clientPoint) const { return StaticHitTest(size(), dragType, clientPoint); }
  // The font the text is drawn with.
  QFont TextFont() const;

  std::uint32_t dragType = 0;
  QPointer<QWidget> dragTarget;
  int fontSize = 100;  // tenths of a point
  QString fontName = "Arial";
  ColorRef textColor;
  int textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A label is part of the piece or panel it stands on: a drag that starts
  // on it also moves what the piece moves.
  bool KeepsPresses() const override { return false; }

 private:
  void Forward(int message, const QPoint& clientPoint, bool buttonDown);
  void UpdateCursor(const QPoint& clientPoint);

  std::array<QImage, kImageCount> images;
  QString text;
  QPoint dragStart;
  int dragCode = HTNOWHERE;
  QRect targetRect;
};
