#include "skin/controls/control_factory.h"

QRect ComponentRect(const ResStorage& storage, std::int32_t component, QPoint origin) {
  return storage.GetRect(component, origin.x(), origin.y()).ToQRect();
}

namespace {

// The steps every kind of control takes, with its own kind of images.
template <class Images, class Control>
void Build(Control& control, QWidget* parent, const ResStorage& storage, const ControlDescription& description,
           std::int32_t imageComponent) {
  control.skinFlags |= description.flags;
  control.notifyTarget = description.notify;
  control.SetImages(ImagesOf<Images>(storage.GetImages(imageComponent)));
  control.Create(parent, ComponentRect(storage, description.component, description.origin), description.id,
                 description.visible);
  control.dropTarget = description.drop;
  control.setAcceptDrops(description.drop != 0);
}

}  // namespace

void BuildButton(CButtonEx& button, QWidget* parent, const ResStorage& storage, const ControlDescription& description) {
  Build<ButtonImages>(button, parent, storage, description, description.component);
}

void BuildLabel(CStaticEx& label, QWidget* parent, const ResStorage& storage, const ControlDescription& description) {
  Build<StaticImages>(label, parent, storage, description, description.component);
}

void BuildSlider(CSliderCtrlEx& slider, QWidget* parent, const ResStorage& storage, const ControlDescription& description,
                 std::int32_t imageComponent) {
  Build<SliderImages>(slider, parent, storage, description, imageComponent ? imageComponent : description.component);
}
