#pragma once
// Builds skinned controls from skin components: the rectangle taken relative
// to an origin, the component's images, the control's flags, id and notify
// target. A component missing from the skin gives a zero-sized control.
#include <cstdint>

#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/res_storage.h"

struct ControlDescription {
  std::int32_t component = 0;
  int id = 0;
  std::uint32_t flags = 0;
  QPoint origin;              // the rectangle is taken relative to this point
  WindowHandle notify = 0;    // commands, scrolls and mouse messages go here
  WindowHandle drop = 0;      // dropped files and folders go here (0: not accepted)
  bool visible = true;
};

void BuildButton(CButtonEx& button, QWidget* parent, const ResStorage& storage, const ControlDescription& description);
void BuildLabel(CStaticEx& label, QWidget* parent, const ResStorage& storage, const ControlDescription& description);
// imageComponent: where the images come from (0: the description's component).
void BuildSlider(CSliderCtrlEx& slider, QWidget* parent, const ResStorage& storage, const ControlDescription& description,
                 std::int32_t imageComponent = 0);

// The component's rectangle relative to origin, as a QRect.
QRect ComponentRect(const ResStorage& storage, std::int32_t component, QPoint origin = {});
