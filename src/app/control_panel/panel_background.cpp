#include "app/control_panel/panel_background.h"

void PanelBackground::SetBackdrop(int column, std::vector<PanelBackdropPiece> backdrop) {
  fillColumn = column;
  pieces = std::move(backdrop);
  Redraw();
}

void PanelBackground::DrawContent(QPainter& dc) {
  const QImage& picture = StartImage();
  if (pieces.empty() || picture.isNull()) return CStaticEx::DrawContent(dc);
  const int h = picture.height();
  dc.drawImage(QRect(0, 0, width(), h), picture, QRect(fillColumn, 0, 1, h));
  for (const PanelBackdropPiece& piece : pieces)
    dc.drawImage(QPoint(piece.target, 0), picture, QRect(piece.source, 0, piece.width, h));
}
