#include "skin/controls/static_ex.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>


namespace {

constexpr int kCorner = 5;        // corner squares and edges are 5 pixels
constexpr int kMiddleHalf = 5;    // the middle column reaches 5 pixels each side
constexpr double kPixelsPerPoint = 96.0 / 72.0;  // the program lays out at 96 dpi

}  // namespace

int StaticHitTest(const QSize& size, std::uint32_t dragType, const QPoint& p) {
  const int w = size.width(), h = size.height();
  const int x = p.x(), y = p.y();
  if (x < 0 || y < 0 || x >= w || y >= h) return HTNOWHERE;
  const bool left = dragType & kGripLeft, right = dragType & kGripRight;
  const bool top = dragType & kGripTop, bottom = dragType & kGripBottom;
  const bool inLeft = x < kCorner, inRight = x >= w - kCorner;
  const bool inTop = y < kCorner, inBottom = y >= h - kCorner;
  if (inLeft && inTop) {
    if (left && top) return HTTOPLEFT;
    if (left) return HTLEFT;
    if (top) return HTTOP;
  } else if (inRight && inTop) {
    if (right && top) return HTTOPRIGHT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
  } else if (inLeft && inBottom) {
    if (left && bottom) return HTBOTTOMLEFT;
    if (left) return HTLEFT;
    if (bottom) return HTBOTTOM;
  } else if (inRight && inBottom) {
    if (right && bottom) return HTBOTTOMRIGHT;
    if (right) return HTRIGHT;
    if (bottom) return HTBOTTOM;
  }
  if (dragType & kGripMiddle) {
    const bool inColumn = w <= 9 || (x >= w / 2 - kMiddleHalf && x <= w / 2 + kMiddleHalf);
    if (inColumn) return HTMIDDLECOLUMN;
  }
  // On a border a few pixels wide both side bands cover every column: the
  // side that is a grip wins, or the right border could never resize.
  if (x <= 4 && left) return HTLEFT;
  if (x >= w - kCorner && right) return HTRIGHT;
  if (x <= 4 || x >= w - kCorner) return HTCLIENT;
  if (y <= 4) return top ? HTTOP : HTCLIENT;
  if (y >= h - kCorner && bottom) return HTBOTTOM;
  return HTCLIENT;
}

Qt::CursorShape CursorForHitCode(int code) {
  switch (code) {
    case HTLEFT:
    case HTRIGHT:
    case HTMIDDLECOLUMN:
      return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
      return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return Qt::SizeBDiagCursor;
    // HTCLIENT ends here, so the area that moves the target keeps the arrow.
    default:
      return Qt::ArrowCursor;
  }
}

CStaticEx::CStaticEx(QWidget* parent) : CBaseWnd(parent), textColor(baseColor()) {}

CStaticEx::~CStaticEx() = default;

bool CStaticEx::SetImages(const QImage& start, const QImage& middle, const QImage& end) {
  // Replaces all three pictures, so a null middle or end drops the earlier one. No repaint is
  // requested.
  images = {start, middle, end};
  return true;
}

void CStaticEx::SetWindowText(const QString& newText) {
  text = newText;
  Redraw();
}

QFont CStaticEx::TextFont() const {
  QString family = fontName;
  bool bold = false;
  // Face names such as "Arial Bold" carry the weight in the name.
  if (family.endsWith(" Bold", Qt::CaseInsensitive)) {
    // Five characters are the space and "Bold": "Arial Bold" becomes family "Arial" with the bold
    // flag.
    family.chop(5);
    bold = true;
  }
  QFont font(family);
  // A fontSize of 100 is 10 points, or 13.33 pixels, rounded to 13. The lower bound is there
  // because Qt accepts only pixel sizes above 0.
  font.setPixelSize(std::max(1, qRound(fontSize / 10.0 * kPixelsPerPoint)));
  font.setBold(bold);
  return font;
}

void CStaticEx::DrawContent(QPainter& dc) {
  const QImage* start = &images[kStart];
  // Without a start image nothing is drawn, not even the text.
  if (start->isNull()) return;
  const QImage* middle = &images[kMiddle];
  const QImage* end = &images[kEnd];
  CPainter painter(&dc);
  const int w = width(), h = height();
  if (skinFlags & LBL_THREE_PART) {
    const int endWidth = end->isNull() ? 0 : end->width();
    if (endWidth > 0) painter.TileHorizontal(end, QRect(w - endWidth, 0, endWidth, h));
    if (middle->isNull()) {
      painter.TileHorizontal(start, rect());
    } else {
      painter.TileHorizontal(start, QRect(QPoint(0, 0), start->size()));
      // The middle fills what the ends leave: with w = 200, a start of 10 and an end of 15 it
      // begins at 10 and is 175 wide.
      painter.TileHorizontal(middle, QRect(start->width(), 0, w - endWidth - start->width(), h));
    }
  }
  if (skinFlags & LBL_TILE_VERTICAL) painter.TileVertical(start, rect());
  // The plain picture is drawn at its own size, and only when neither tiling flag is set.
  if (!(skinFlags & (LBL_THREE_PART | LBL_TILE_VERTICAL))) {
    if (skinFlags & SKIN_PARENT_BACKGROUND)
      painter.DrawTransparent(start, QRect(QPoint(0, 0), start->size()), start->rect());
    else
      painter.DrawPart(start, QPoint(0, 0));
  }
  if ((skinFlags & LBL_TEXT) && !text.isEmpty()) {
    // Where bits conflict, centre wins over right and vertical centre over bottom; no bit means
    // left or top.
    Qt::Alignment align = (textFormat & DT_CENTER)  ? Qt::AlignHCenter
                          : (textFormat & DT_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    align |= (textFormat & DT_VCENTER)  ? Qt::AlignVCenter
             : (textFormat & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    const QFont font = TextFont();
    dc.setFont(font);
    dc.setPen(ToQColor(textColor));
    // Text wider than the label is cut with an ellipsis at its end, as it is drawn on a single
    // line.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, w);
    dc.drawText(rect(), int(align) | Qt::TextSingleLine, shown);
  }
}

void CStaticEx::Forward(int message, const QPoint& clientPoint, bool buttonDown) {
  if (!notifyTarget) return;
  SendMessage(notifyTarget, message, LabelMouseWParam(buttonDown, dragCode), MakePointLParam(clientPoint));
}

void CStaticEx::UpdateCursor(const QPoint& clientPoint) {
  if (!(skinFlags & LBL_GRIP)) return;
  const int code = HitTest(clientPoint);
  // A drag can carry the pointer outside the label, where the label's own cursor is dropped.
  if (code == HTNOWHERE)
    unsetCursor();
  else
    setCursor(CursorForHitCode(code));
}

void CStaticEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return CBaseWnd::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (dragType != 0) {
    dragStart = event->globalPosition().toPoint();
    targetRect = dragTarget ? dragTarget->frameGeometry() : QRect();
    dragCode = HitTest(at);
  }
  Forward(WM_LBUTTONDOWN, at, true);
  CBaseWnd::mousePressEvent(event);
}

void CStaticEx::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  UpdateCursor(at);
  if (pressed && (event->buttons() & Qt::LeftButton) && dragType != 0 && (skinFlags & LBL_GRIP)) {
    if (dragCode == HTCLIENT) {
      // Adds the whole distance since the press to the recorded corner, so errors do not build up.
      // A target at (300, 200), pressed at (310, 205) and dragged to (330, 215), goes to (320,
      // 210).
      if (dragTarget) dragTarget->move(targetRect.topLeft() + (event->globalPosition().toPoint() - dragStart));
    } else if (dragCode != HTNOWHERE) {
      Forward(WM_MOUSEMOVE, at, true);
    }
  }
  CBaseWnd::mouseMoveEvent(event);
}

void CStaticEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed) return CBaseWnd::mouseReleaseEvent(event);
  Redraw();
  Forward(WM_LBUTTONUP, event->position().toPoint(), false);
  if ((dragType & (kGripRight | kGripBottom)) && dragTarget) {
    // After the target has been told of the release, a size below its minimum is raised: 80 x 50
    // with a minimum of 100 x 40 becomes 100 x 50.
    const QSize least = dragTarget->minimumSize().expandedTo(dragTarget->size());
    if (least != dragTarget->size()) dragTarget->resize(least);
  }
  CBaseWnd::mouseReleaseEvent(event);
}
