/*
 * Joins a Qt widget to the numbered messages: event offers each event to DispatchWindowMessage and
 * passes the rest to QWidget.
 */
#pragma once
// A widget that receives the program's numbered messages.
#include <QWidget>

#include "platform/window_message.h"

// QWidget stays the first base: bases are destroyed in reverse order, so the handle leaves the
// window table while the QObject still lives.
class MessageWidget : public QWidget, public MessageTarget {
  Q_OBJECT
 public:
  explicit MessageWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : QWidget(parent, flags), MessageTarget(this) {}

 protected:
  bool event(QEvent* e) override {
    if (DispatchWindowMessage(e)) return true;
    return QWidget::event(e);
  }
};
