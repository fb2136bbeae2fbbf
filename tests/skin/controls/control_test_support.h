#pragma once
// Small helpers of the control tests: solid and patterned images, a message
// recorder, and rendering a widget to an image.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <vector>

#include "platform/window_message.h"

inline QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

struct RecordedMessage {
  int id;
  WParam wParam;
  LParam lParam;
};

class MessageRecorder : public MessageObject {
 public:
  std::vector<RecordedMessage> received;
  int Count(int id) const {
    int n = 0;
    for (const auto& m : received) n += m.id == id;
    return n;
  }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam w, LParam l) override {
    received.push_back({id, w, l});
    return 0;
  }
};

inline void DrainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The widget and its children as they would appear on screen.
inline QImage Render(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
