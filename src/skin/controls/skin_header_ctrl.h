#pragma once
// The skinned column header of the recording list: drawn from the list
// item's three header images; columns keep the widths and order the panel
// gives them; presses are reported to its notify target.
#include <QHeaderView>
#include <QImage>

#include "platform/window_message.h"

class CSkinHeaderCtrl : public QHeaderView {
  Q_OBJECT
 public:
  explicit CSkinHeaderCtrl(QWidget* parent = nullptr);
  ~CSkinHeaderCtrl() override;

  void SetImages(const QImage& start, const QImage& span, const QImage& end);
  QSize sizeHint() const override;

  // Receives WM_LIST_HEADER_CLICK (left press, header point) and
  // WM_LIST_CONTEXT_MENU (right press, screen point), posted.
  WindowHandle notifyTarget = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage start, span, end;
};
