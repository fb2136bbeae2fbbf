#pragma once
// Bitmap scrollbars that stand beside and below the skinned list and drive
// it: arrows that repeat while held (250 ms, then every 50 ms), a thumb that
// follows drags, and paging on the track.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/window_timers.h"

class CSkinListCtrl;

// Where the vertical thumb goes; all sizes in pixels, ch the bar's height.
struct VerticalBarGeometry {
  int ch = 0;
  int topHeight = 0, bottomHeight = 0;      // Ah, Bh
  int upHeight = 0, downHeight = 0;         // Uh, Dh
  int thumbHeight = 0;                      // Qh

  int Track() const { return ch - thumbHeight - downHeight - bottomHeight - topHeight - upHeight; }
  double Scale(int limit) const { return static_cast<double>(Track()) / limit; }
  int MinThumb() const { return topHeight + upHeight; }
  int MaxThumb() const { return ch - bottomHeight - downHeight - thumbHeight; }
  // Thumb top for a scroll position, clamped to the track.
  int ThumbFor(int position, int limit) const;
  // Rows to scroll when the thumb is dragged so that its top lies at thumbTop.
  int RowsFor(int thumbTop, int limit, int position) const;
};

// The horizontal thumb; Lw stands for both arrows.
struct HorizontalBarGeometry {
  int cw = 0;
  int leftWidth = 0, rightWidth = 0;  // Lw, Rw
  int thumbWidth = 0;                 // Tw

  double Scale(int limit) const {
    return static_cast<double>(cw - thumbWidth - rightWidth - leftWidth) / limit;
  }
  int ThumbFor(int position, int limit) const;
  int PositionFor(int thumbLeft, int limit) const;
};

class CSkinVerticleScrollbar : public QWidget {
  Q_OBJECT
 public:
  enum Image { kTop, kBottom, kUpArrow, kDownArrow, kSpan, kThumb, kImageCount };
  static constexpr std::uint32_t kRepeatTimer = 1;
  static constexpr int kRepeatFirstMs = 250;
  static constexpr int kRepeatNextMs = 50;

  explicit CSkinVerticleScrollbar(QWidget* parent = nullptr);
  ~CSkinVerticleScrollbar() override;

  void SetList(CSkinListCtrl* list);
  void SetImages(const QImage& top, const QImage& bottom, const QImage& up, const QImage& down,
                 const QImage& span, const QImage& thumb);
  const QImage& ImageAt(Image i) const { return images[i]; }

  // Moves the thumb to the list's scroll position and repaints.
  void KeepInStep();
  int ThumbTop() const { return thumbTop; }
  VerticalBarGeometry Geometry() const;

  const WindowTimers& Timers() const { return timers; }
  void OnTimer(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool CanScroll() const;
  void ApplyPendingScroll();

  QPointer<CSkinListCtrl> list;
  bool upPressed = false, downPressed = false, dragging = false;
  int thumbTop = 0;
  int pendingRows = 0;  // scroll of the last drag move, applied on the next tick
  QImage images[kImageCount];
  WindowTimers timers;
  QTimer dragScroll;
};

class CSkinHorizontalScrollbar : public QWidget {
  Q_OBJECT
 public:
  enum Image { kLeftArrow, kRightArrow, kThumb, kSpan, kImageCount };
  static constexpr std::uint32_t kRepeatTimer = 1;
  static constexpr int kRepeatFirstMs = 250;
  static constexpr int kRepeatNextMs = 50;

  explicit CSkinHorizontalScrollbar(QWidget* parent = nullptr);
  ~CSkinHorizontalScrollbar() override;

  void SetList(CSkinListCtrl* list);
  void SetImages(const QImage& left, const QImage& right, const QImage& thumb, const QImage& span);
  const QImage& ImageAt(Image i) const { return images[i]; }

  void KeepInStep();
  int ThumbLeft() const { return thumbLeft; }
  HorizontalBarGeometry Geometry() const;

  const WindowTimers& Timers() const { return timers; }
  void OnTimer(std::uint32_t id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool CanScroll() const;

  QPointer<CSkinListCtrl> list;
  bool rightPressed = false, leftPressed = false, dragging = false;
  int thumbLeft = 0;
  QImage images[kImageCount];
  WindowTimers timers;
};
