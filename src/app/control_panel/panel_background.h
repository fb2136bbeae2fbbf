#pragma once
// The control panel's background label: the skin's panel picture, or, on a
// panel narrower than the skin's, the picture put together again from
// pieces that follow the controls.
#include <vector>

#include "app/control_panel/control_panel_layout.h"
#include "skin/controls/static_ex.h"

class PanelBackground : public CStaticEx {
  Q_OBJECT
 public:
  using CStaticEx::CStaticEx;

  // The pieces of ControlPanelLayout; none draws the picture as it is.
  void SetBackdrop(int fillColumn, std::vector<PanelBackdropPiece> pieces);

  void DrawContent(QPainter& dc) override;

 private:
  int fillColumn = 0;
  std::vector<PanelBackdropPiece> pieces;
};
