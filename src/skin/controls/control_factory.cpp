/*
 * Fills a control the caller owns from a ControlSpec in one fixed sequence: flags, notify target
 * and images go in before Create, the drop target after it. The rectangle comes from the skin
 * storage, shifted by the spec's origin.
 */
#include "skin/controls/control_factory.h"

QRect ComponentRect(const ResStorage& storage, std::int32_t component, QPoint origin) {
  return storage.GetRect(component, origin.x(), origin.y()).ToQRect();
}

void BuildButton(CButtonEx& button, QWidget* parent, const ResStorage& storage, const ControlSpec& spec) {
  // The flags are ORed in, so bits set on the control beforehand survive.
  button.skinFlags |= spec.flags;
  button.notifyTarget = spec.notify;
  button.SetImages(ImagesOf<ButtonImages>(storage.GetImages(spec.component)));
  button.Create(parent, ComponentRect(storage, spec.component, spec.origin), spec.id, spec.visible);
  button.dropTarget = spec.drop;
  button.setAcceptDrops(spec.drop != 0);
}

void BuildLabel(CStaticEx& label, QWidget* parent, const ResStorage& storage, const ControlSpec& spec) {
  label.skinFlags |= spec.flags;
  label.notifyTarget = spec.notify;
  label.SetImages(ImagesOf<StaticImages>(storage.GetImages(spec.component)));
  label.Create(parent, ComponentRect(storage, spec.component, spec.origin), spec.id, spec.visible);
  label.dropTarget = spec.drop;
  label.setAcceptDrops(spec.drop != 0);
}

void BuildSlider(CSliderCtrlEx& slider, QWidget* parent, const ResStorage& storage, const ControlSpec& spec,
                 std::int32_t imageComponent) {
  slider.skinFlags |= spec.flags;
  slider.notifyTarget = spec.notify;
  // Only the images follow imageComponent; the rectangle below still comes from the component of
  // the spec.
  slider.SetImages(ImagesOf<SliderImages>(storage.GetImages(imageComponent ? imageComponent : spec.component)));
  slider.Create(parent, ComponentRect(storage, spec.component, spec.origin), spec.id, spec.visible);
  slider.dropTarget = spec.drop;
  // A drop target of 0 turns drops off for the widget.
  slider.setAcceptDrops(spec.drop != 0);
}
