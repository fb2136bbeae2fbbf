#pragma once
// A window that keeps every message it is sent (id, parameters, whether it
// arrived on the user-interface thread) and answers each with one value.
#include <QCoreApplication>
#include <QThread>
#include <vector>

#include "platform/window_message.h"

// Delivers the messages posted so far (and those their handlers post).
inline void DrainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct RecordedMessage {
  int id;
  WParam wParam;
  LParam lParam;
  bool onUiThread;
};

class MessageRecorder : public MessageObject {
 public:
  explicit MessageRecorder(std::intptr_t answer = 0) : answer(answer) {}

  std::vector<RecordedMessage> received;
  int Count(int id) const {
    int n = 0;
    for (const auto& m : received) n += m.id == id;
    return n;
  }
  std::vector<RecordedMessage> Of(int id) const {
    std::vector<RecordedMessage> out;
    for (const auto& m : received)
      if (m.id == id) out.push_back(m);
    return out;
  }
  std::vector<int> Ids() const {
    std::vector<int> out;
    for (const auto& m : received) out.push_back(m.id);
    return out;
  }

 protected:
  std::intptr_t OnWindowMessage(int id, WParam w, LParam l) override {
    received.push_back({id, w, l, QThread::currentThread() == qApp->thread()});
    return answer;
  }

 private:
  std::intptr_t answer;
};
