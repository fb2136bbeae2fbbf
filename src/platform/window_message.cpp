#include "platform/window_message.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>
#include <unordered_map>


namespace {

// Live windows by handle. Posting looks up and queues under the lock, and a
// window leaves the table under the same lock before its QObject dies, so a
// post never reaches freed memory; Qt drops events still queued for an object
// when it is destroyed.
struct Registry {
  std::mutex lock;
  std::unordered_map<WindowHandle, std::pair<QObject*, MessageTarget*>> windows;
  WindowHandle next = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

WindowHandle Register(QObject* receiver, MessageTarget* target) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  WindowHandle h = r.next++;
  r.windows.emplace(h, std::make_pair(receiver, target));
  return h;
}

}  // namespace

MessageTarget::MessageTarget(QObject* receiver) : handle(Register(receiver, this)) {}

MessageTarget::~MessageTarget() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.windows.erase(handle);
}

bool MessageTarget::DispatchWindowMessage(QEvent* event) {
  auto* message = dynamic_cast<WindowMessageEvent*>(event);
  if (!message) return false;
  message->result = OnWindowMessage(message->Id(), message->wParam, message->lParam);
  return true;
}

std::intptr_t MessageTarget::OnWindowMessage(int, WParam, LParam) { return 0; }

bool PostMessage(WindowHandle target, int id, WParam wParam, LParam lParam) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.windows.find(target);
  if (it == r.windows.end()) return false;
  QCoreApplication::postEvent(it->second.first, new WindowMessageEvent(id, wParam, lParam));
  return true;
}

std::intptr_t SendMessage(WindowHandle target, int id, WParam wParam, LParam lParam) {
  QObject* receiver = nullptr;
  {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.windows.find(target);
    if (it == r.windows.end()) return 0;
    receiver = it->second.first;
  }
  WindowMessageEvent message(id, wParam, lParam);
  if (receiver->thread() == QThread::currentThread()) {
    QCoreApplication::sendEvent(receiver, &message);
    return message.result;
  }
  // Another thread: run the delivery on the window's thread and wait. The
  // window may have gone meanwhile, so look it up again there.
  std::intptr_t result = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        if (!IsWindow(target)) return;
        QCoreApplication::sendEvent(receiver, &message);
        result = message.result;
      },
      Qt::BlockingQueuedConnection);
  return result;
}

bool IsWindow(WindowHandle target) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.windows.count(target) != 0;
}
