#pragma once
// The skin's line icons, drawn on a 24 x 24 design grid scaled into a box.
#include <QColor>
#include <QPainter>
#include <QRectF>

enum class Icon {
  None, Previous, Play, Pause, Stop, Step, Next, Snapshot, Defog, Map, List, Close, Minimize,
  Add, Delete, ZoomIn, ZoomOut, Fit, Save, Print, Speaker, Rate, Pin
};

void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour);
