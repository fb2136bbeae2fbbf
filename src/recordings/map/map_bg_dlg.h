#pragma once
// The map panel: a docked panel with a skinned title bar, a close button and
// three borders around the browser area.
#include <QRect>
#include <cstdint>

#include "recordings/docking/slide_son.h"
#include "recordings/map/map_panel_layout.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"

class MapDlg;
class ResStorage;

class MapBGDlg : public CSlideSon {
  Q_OBJECT
 public:
  explicit MapBGDlg(QWidget* owner);
  ~MapBGDlg() override;

  // Hands over the main view (drops and the space bar go there), the skin
  // and the language, then builds the controls at the panel's skin size.
  void Build(WindowHandle view, ResStorage& storage, std::uint16_t language);
  // Places the controls for the panel's current size. While the frame is
  // maximized the title bar and the bottom border do not resize the panel.
  void LayoutControls();

  // The browser area (the map page); null until Build.
  MapDlg* MapView() const { return mapView; }

  CStaticEx& TitleBar() { return titleBar; }
  CButtonEx& CloseButton() { return closeButton; }
  QRect PanelRect() const { return panelRect; }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  ResStorage* storage = nullptr;
  std::uint16_t language = kLangEnglish;
  WindowHandle view = 0;

 private:
  // Keys seen before the panel's controls: true when consumed.
  bool PreTranslateKey(QEvent* event);
  // A drag of a border: the panel follows the outline, the release keeps
  // the least size.
  // The outline follows the pointer, and the drag ends, at a border's edge
  // (the hit code its label reports).
  void DragEdge(int edge);
  void EndEdgeDrag(int edge);

  MapDlg* mapView = nullptr;  // a child of the panel
  MapPanelSkin skinRects;
  QRect dragRect;             // screen coordinates; empty when no drag
  CStaticEx titleBar;
  CButtonEx closeButton;
  CStaticEx leftBorder;
  CStaticEx rightBorder;
  CStaticEx bottomBorder;
  QRect panelRect, titleRect, leftRect, rightRect, bottomRect;
};
