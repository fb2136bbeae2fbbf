/*
 * Draws one icon as strokes and filled shapes on the caller's painter. DrawIcon maps the design
 * grid onto the target box, sets a round-ended pen and an empty brush, and lets one switch case
 * draw in grid units. Outline icons use that pen directly, while solid ones pass a path to the
 * fill lambda. The lambda leaves its own pen and brush behind, so the order of filling and
 * stroking within a case matters.
 */
#include "icons.h"

#include <QPainterPath>
#include <cmath>

namespace {

QPainterPath Triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  return path;
}

// The corner radius stays a little under half the width, so the ends look round but keep a short
// flat: a bar 2.6 wide gets a radius of 1.04 and a flat of 0.52.
QPainterPath RoundedBar(qreal x, qreal y, qreal w, qreal h) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), w / 2.5, w / 2.5);
  return path;
}

// Strokes with the painter's current pen. The handle starts at 15, just outside the circle, whose
// edge on the diagonal lies near 14.7.
void Magnifier(QPainter& p) {
  p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
  p.drawLine(QPointF(15, 15), QPointF(20, 20));
}

}  // namespace

void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour) {
  if (icon == Icon::None) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  // The pen scales with the shapes: in a 20 x 20 box the factor is 0.83, so the 2 unit stroke
  // comes out about 1.7 pixels wide. A box that is not square stretches both.
  p.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Leaves the painter with a 1 unit pen and a solid brush, so a case that strokes after filling
  // must set the pen again.
  auto fill = [&p, &colour](const QPainterPath& path) {
    // Filled shapes get a hairline of their own colour so they round off.
    p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(path);
  };
  switch (icon) {
    case Icon::None:
      break;
    case Icon::Previous:
      fill(RoundedBar(5, 6, 2.6, 12));
      fill(Triangle({13, 6.5}, {13, 17.5}, {7.8, 12}));
      fill(Triangle({19.5, 6.5}, {19.5, 17.5}, {14.3, 12}));
      break;
    case Icon::Next:
      // Mirror image of Previous about x = 12, so change the two together: each x becomes 24 - x,
      // which moves the tip from 7.8 to 16.2 and puts the bar at 24 - 5 - 2.6 = 16.4.
      fill(RoundedBar(16.4, 6, 2.6, 12));
      fill(Triangle({11, 6.5}, {11, 17.5}, {16.2, 12}));
      fill(Triangle({4.5, 6.5}, {4.5, 17.5}, {9.7, 12}));
      break;
    case Icon::Play:
      fill(Triangle({8.5, 5.5}, {8.5, 18.5}, {19, 12}));
      break;
    case Icon::Pause:
      fill(RoundedBar(7, 6, 3.4, 12));
      fill(RoundedBar(13.6, 6, 3.4, 12));
      break;
    case Icon::Stop: {
      QPainterPath square;
      square.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.8, 1.8);
      fill(square);
      break;
    }
    case Icon::Step:
      fill(Triangle({7, 6.5}, {7, 17.5}, {14.5, 12}));
      fill(RoundedBar(15.6, 6, 2.6, 12));
      break;
    case Icon::Snapshot: {
      QPainterPath body;
      body.addRoundedRect(QRectF(3.5, 7.5, 17, 12), 2.5, 2.5);
      p.drawPath(body);
      p.drawLine(QPointF(9, 7.5), QPointF(10.3, 5));
      p.drawLine(QPointF(10.3, 5), QPointF(13.7, 5));
      p.drawLine(QPointF(13.7, 5), QPointF(15, 7.5));
      p.drawEllipse(QPointF(12, 13.4), 3.4, 3.4);
      break;
    }
    case Icon::Defog:
      // A sun breaking through two bands of haze.
      p.drawEllipse(QPointF(12, 9.5), 3.2, 3.2);
      for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        if (std::sin(a) > 0.5) continue;  // the lower rays vanish in the haze
        p.drawLine(QPointF(12 + 5.2 * std::cos(a), 9.5 - 5.2 * std::sin(a)) ,
                   QPointF(12 + 6.8 * std::cos(a), 9.5 - 6.8 * std::sin(a)));
      }
      // The round caps add 1 unit to each end, so the 3 unit break from 13 to 16 shows as a gap of
      // about 1.
      p.drawLine(QPointF(4, 16.5), QPointF(13, 16.5));
      p.drawLine(QPointF(16, 16.5), QPointF(20, 16.5));
      p.drawLine(QPointF(6, 20), QPointF(9, 20));
      p.drawLine(QPointF(12, 20), QPointF(19, 20));
      break;
    case Icon::Map:
    case Icon::Pin: {
      QPainterPath pin;
      pin.moveTo(12, 21);
      pin.cubicTo(12, 21, 5, 14, 5, 9.5);
      // The arc starts at 180 degrees, the point (5, 9.5) where the curve before it ended, and the
      // negative sweep runs clockwise over the top to (19, 9.5), where the next curve begins.
      pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
      pin.cubicTo(19, 14, 12, 21, 12, 21);
      pin.closeSubpath();
      if (icon == Icon::Pin) {
        QPainterPath hole;
        hole.addEllipse(QPointF(12, 9.5), 2.6, 2.6);
        // The hole is cut out of the path, not painted over it, so whatever lies under the icon
        // shows through.
        fill(pin.subtracted(hole));
      } else {
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.4, 2.4);
      }
      break;
    }
    case Icon::List:
      for (int i = 0; i < 3; ++i) {
        const qreal y = 7 + i * 5;
        p.drawPoint(QPointF(5.5, y));
        p.drawLine(QPointF(9.5, y), QPointF(19, y));
      }
      break;
    case Icon::Close:
      p.drawLine(QPointF(7, 7), QPointF(17, 17));
      p.drawLine(QPointF(17, 7), QPointF(7, 17));
      break;
    case Icon::Minimize:
      p.drawLine(QPointF(7, 16), QPointF(17, 16));
      break;
    case Icon::Add:
      p.drawLine(QPointF(12, 6), QPointF(12, 18));
      p.drawLine(QPointF(6, 12), QPointF(18, 12));
      break;
    case Icon::Delete: {
      p.drawLine(QPointF(5, 7), QPointF(19, 7));
      p.drawLine(QPointF(10, 7), QPointF(10.5, 4.5));
      p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
      p.drawLine(QPointF(13.5, 4.5), QPointF(14, 7));
      QPainterPath can;
      // Left open at the top because the lid line at y = 7 already closes it.
      can.moveTo(6.8, 7);
      can.lineTo(7.8, 19.5);
      can.lineTo(16.2, 19.5);
      can.lineTo(17.2, 7);
      p.drawPath(can);
      p.drawLine(QPointF(10.3, 10.5), QPointF(10.5, 16.5));
      p.drawLine(QPointF(13.7, 10.5), QPointF(13.5, 16.5));
      break;
    }
    case Icon::ZoomIn:
      Magnifier(p);
      p.drawLine(QPointF(10.5, 7.8), QPointF(10.5, 13.2));
      p.drawLine(QPointF(7.8, 10.5), QPointF(13.2, 10.5));
      break;
    case Icon::ZoomOut:
      Magnifier(p);
      p.drawLine(QPointF(7.8, 10.5), QPointF(13.2, 10.5));
      break;
    case Icon::Fit: {
      const qreal a = 5, b = 19, k = 5;
      p.drawPolyline(QPolygonF({QPointF(a, a + k), QPointF(a, a), QPointF(a + k, a)}));
      p.drawPolyline(QPolygonF({QPointF(b - k, a), QPointF(b, a), QPointF(b, a + k)}));
      p.drawPolyline(QPolygonF({QPointF(b, b - k), QPointF(b, b), QPointF(b - k, b)}));
      p.drawPolyline(QPolygonF({QPointF(a + k, b), QPointF(a, b), QPointF(a, b - k)}));
      QPainterPath inner;
      inner.addRoundedRect(QRectF(9, 9, 6, 6), 1, 1);
      // Filled last, since the corner brackets above need the 2 unit pen.
      fill(inner);
      break;
    }
    case Icon::Save:
      p.drawLine(QPointF(12, 4), QPointF(12, 14.5));
      p.drawPolyline(QPolygonF({QPointF(7.5, 10.5), QPointF(12, 15), QPointF(16.5, 10.5)}));
      p.drawPolyline(QPolygonF({QPointF(4.5, 15), QPointF(4.5, 19.5), QPointF(19.5, 19.5),
                                QPointF(19.5, 15)}));
      break;
    case Icon::Print: {
      p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(7, 4), QPointF(17, 4), QPointF(17, 9)}));
      QPainterPath body;
      body.addRoundedRect(QRectF(3.5, 9, 17, 8), 2, 2);
      p.drawPath(body);
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(7, 14, 10, 6));
      p.drawPoint(QPointF(17, 12));
      break;
    }
    case Icon::Speaker: {
      QPainterPath cone;
      cone.moveTo(3.5, 9.5);
      cone.lineTo(7.5, 9.5);
      cone.lineTo(12, 5.5);
      cone.lineTo(12, 18.5);
      cone.lineTo(7.5, 14.5);
      cone.lineTo(3.5, 14.5);
      cone.closeSubpath();
      fill(cone);
      // The fill above left the 1 unit pen, which would make the sound waves thinner than other
      // strokes.
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from -50
      // to +50 degrees, evenly about the horizontal on the right side.
      p.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
      p.drawArc(QRectF(8.5, 4.5, 14, 15), -50 * 16, 100 * 16);
      break;
    }
    case Icon::Rate:
      // A speedometer: an arc and its needle.
      p.drawArc(QRectF(3.5, 5.5, 17, 17), 0, 180 * 16);
      p.drawLine(QPointF(3.5, 14), QPointF(3.5, 16));
      p.drawLine(QPointF(20.5, 14), QPointF(20.5, 16));
      p.drawLine(QPointF(12, 14), QPointF(16.5, 9));
      // The hub sits on the arc's centre, (12, 14), where the needle starts. The 2 unit pen still
      // outlines it, so its radius grows from 1.2 to 2.2.
      p.setBrush(colour);
      p.drawEllipse(QPointF(12, 14), 1.2, 1.2);
      break;
  }
  p.restore();
}
