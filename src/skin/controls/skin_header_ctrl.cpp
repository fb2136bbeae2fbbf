/*
 * Paints a horizontal header from three skin images and posts mouse presses to the notify target.
 * Painting goes through an off-screen buffer: background, span image, then each visible column's
 * images and text, so later pieces cover earlier ones. Column sizes and order are closed to the
 * user by the constructor settings and the swallowed mouse moves.
 */
#include "skin/controls/skin_header_ctrl.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/message_ids.h"
#include "platform/window_message.h"
#include "skin/controls/painter.h"

namespace {

constexpr int kHeaderTextPixels = 15;
const QColor kHeaderFill(48, 38, 44);
const QColor kHeaderText(195, 195, 195);

// Packs x into the low and y into the high 16 bits. Negative values keep their low 16 bits, so
// (-1, 5) becomes 0x0005FFFF and the receiver must sign-extend each half.
LParam PackPoint(const QPoint& p) {
  return static_cast<LParam>((static_cast<std::uint32_t>(p.x()) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(p.y()) & 0xFFFF) << 16));
}

}  // namespace

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(false);
  setSectionsClickable(true);
  setHighlightSections(false);
  // Lets a column shrink to nothing; the style's minimum would otherwise apply.
  setMinimumSectionSize(0);
  setSectionResizeMode(QHeaderView::Fixed);
  setStretchLastSection(false);
}

CSkinHeaderCtrl::~CSkinHeaderCtrl() = default;

void CSkinHeaderCtrl::SetImages(const QImage& startImage, const QImage& spanImage, const QImage& endImage) {
  start = startImage;
  span = spanImage;
  end = endImage;
  // The size hint depends on the image heights, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QSize CSkinHeaderCtrl::sizeHint() const {
  QSize hint = QHeaderView::sizeHint();
  const int imageHeight = std::max({start.height(), span.height(), end.height()});
  // Without images the height stays the one Qt computes.
  if (imageHeight > 0) hint.setHeight(imageHeight);
  return hint;
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent*) {
  QImage buffer(viewport()->size(), QImage::Format_RGB32);
  buffer.fill(kHeaderFill);
  {
    // The scope ends this painter before the buffer is drawn to the viewport.
    QPainter dc(&buffer);
    CPainter painter(&dc);
    const int startWidth = start.width();
    if (!span.isNull())
      painter.DrawTransparent(&span, QRect(startWidth, 0, buffer.width(), span.height()), span.rect());
    QFont font("Arial");
    font.setPixelSize(kHeaderTextPixels);
    dc.setFont(font);
    dc.setPen(kHeaderText);
    const QFontMetrics metrics(font);
    for (int visual = 0; visual < count(); ++visual) {
      // Columns are visited from left to right on screen, while sizes, positions and model data go
      // by logical index.
      const int logical = logicalIndex(visual);
      if (isSectionHidden(logical)) continue;
      // Relative to the viewport, so it is negative for a column scrolled partly off the left
      // edge.
      const int l = sectionViewportPosition(logical);
      const int r = l + sectionSize(logical);
      const int t = 0, b = height();
      if (visual == 0) {
        if (!start.isNull()) painter.DrawTransparent(&start, QRect(QPoint(l, t), start.size()), start.rect());
      } else if (!span.isNull()) {
        // The piece left of every later column would come from an empty
        // source; nothing is drawn there.
        painter.DrawTransparent(&span, QRect(QPoint(l + 1, t), span.size()), span.rect());
      }
      if (!span.isNull() && r - l - 4 > 0)
        painter.DrawTransparent(&span, QRect(l + startWidth, 0, r - l - 4, 1), span.rect());
      if (!end.isNull()) painter.DrawTransparent(&end, QRect(QPoint(r - end.width(), 0), end.size()), end.rect());
      const QString text = model() ? model()->headerData(logical, orientation()).toString() : QString();
      if (text.isEmpty()) continue;
      // Two pixels stay free on each side: a column 100 wide leaves 96 for the text, which is
      // elided to that same width.
      const QRect area = QRect(l, t, r - l, b - t).adjusted(2, 2, -2, -2);
      dc.drawText(area, Qt::AlignCenter | Qt::TextSingleLine,
                  metrics.elidedText(text, Qt::ElideRight, area.width()));
    }
  }
  QPainter(viewport()).drawImage(0, 0, buffer);
}

void CSkinHeaderCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Right presses carry screen coordinates, left presses viewport coordinates. With a target of 0
  // nothing is posted.
  if (const WindowHandle view = notifyTarget) {
    if (event->button() == Qt::RightButton)
      PostMessage(view, WM_LIST_CONTEXT_MENU, 0, PackPoint(event->globalPosition().toPoint()));
    else if (event->button() == Qt::LeftButton)
      PostMessage(view, WM_LIST_HEADER_CLICK, 0, PackPoint(at));
  }
  // The base class still gets each press, as its own section handling starts there.
  QHeaderView::mousePressEvent(event);
}

// Kept from the base class, so QHeaderView emits no double-click signals; the second press of a
// double click posts no header click either.
void CSkinHeaderCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CSkinHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
  // No divider drags and no column drags: the columns keep what the panel gave them.
  event->accept();
}
