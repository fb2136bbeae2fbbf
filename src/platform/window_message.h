#pragma once
// Numbered messages between windows, in place of the window system's message
// queue. A window is reached through its WindowHandle, never through a
// pointer: a handle is never reused, so a message for a window that has been
// destroyed finds nobody and is dropped.
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdint>

using WindowHandle = quintptr;  // 0 = none
using WParam = std::intptr_t;
using LParam = std::intptr_t;

// The event that carries one message; its type is the message id.
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(int id, WParam wParam, LParam lParam)
      : QEvent(static_cast<QEvent::Type>(id)), wParam(wParam), lParam(lParam) {}
  int Id() const { return static_cast<int>(type()); }
  const WParam wParam;
  const LParam lParam;
  std::intptr_t result = 0;  // the handler's answer, for SendMessage
};

// Base of everything that receives messages. The owner's event() calls
// DispatchWindowMessage; OnWindowMessage handles them.
class MessageTarget {
 public:
  explicit MessageTarget(QObject* receiver);
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  WindowHandle Handle() const { return handle; }

  // True when the event was a window message (then it has been handled).
  bool DispatchWindowMessage(QEvent* event);

 protected:
  // Returns the message's result; the default handles nothing and gives 0.
  virtual std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam);

 private:
  const WindowHandle handle;
};

// A receiver of messages without a window (tests, the tool).
class MessageObject : public QObject, public MessageTarget {
  Q_OBJECT
 public:
  explicit MessageObject(QObject* parent = nullptr) : QObject(parent), MessageTarget(this) {}

 protected:
  bool event(QEvent* e) override {
    if (DispatchWindowMessage(e)) return true;
    return QObject::event(e);
  }
};

// Thread-safe: queues the message for the window's own thread. False when the
// window no longer exists (the message is dropped).
bool PostMessage(WindowHandle target, int id, WParam wParam = 0, LParam lParam = 0);

// Delivers the message now and returns the handler's result (0 when the window
// does not exist). From another thread it waits for the window's thread.
std::intptr_t SendMessage(WindowHandle target, int id, WParam wParam = 0, LParam lParam = 0);

// True while a window with this handle exists.
bool IsWindow(WindowHandle target);
