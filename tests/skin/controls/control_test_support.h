#pragma once
// Small helpers of the control tests: solid and patterned images, a message
// recorder, and rendering a widget to an image.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <vector>

#include "platform/window_message.h"
#include "support/message_recorder.h"

inline QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The widget and its children as they would appear on screen.
inline QImage Render(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
