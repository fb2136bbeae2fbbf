#include "platform/window_message.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "support/message_recorder.h"

namespace {

TEST(WindowMessage, PostsFromAnotherThreadArriveOnceInOrderOnTheUiThread) {
  MessageRecorder target;
  const WindowHandle handle = target.Handle();
  constexpr int kCount = 500;
  std::thread poster([handle] {
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(PostMessage(handle, 10009, i, -i));
  });
  poster.join();
  DrainEvents();
  ASSERT_EQ(target.received.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(target.received[i].id, 10009);
    EXPECT_EQ(target.received[i].wParam, i);
    EXPECT_EQ(target.received[i].lParam, -i);
    EXPECT_TRUE(target.received[i].onUiThread);
  }
}

TEST(WindowMessage, PostToADestroyedWindowIsDropped) {
  auto target = std::make_unique<MessageRecorder>();
  const WindowHandle handle = target->Handle();
  // Queued before the window goes: Qt must drop these with the object.
  EXPECT_TRUE(PostMessage(handle, 10007));
  target.reset();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(PostMessage(handle, 10007));
  EXPECT_EQ(SendMessage(handle, 10007), 0);
  DrainEvents();  // must not touch the freed window (ASan would say so)

  // A new window never gets the old handle.
  MessageRecorder other;
  EXPECT_NE(other.Handle(), handle);
}

TEST(WindowMessage, PostsRacingWithDestructionNeverReachFreedMemory) {
  for (int round = 0; round < 20; ++round) {
    auto target = std::make_unique<MessageRecorder>();
    const WindowHandle handle = target->Handle();
    std::atomic<bool> stop{false};
    std::thread poster([&] {
      while (!stop.load()) PostMessage(handle, 10009, 1);
    });
    DrainEvents();
    target.reset();
    stop = true;
    poster.join();
    DrainEvents();
  }
}

TEST(WindowMessage, SendDeliversNowAndGivesTheResult) {
  MessageRecorder target(42);
  EXPECT_EQ(SendMessage(target.Handle(), 10011, 3, 4), 42);
  ASSERT_EQ(target.received.size(), 1u);
  EXPECT_EQ(target.received[0].wParam, 3);
  EXPECT_EQ(target.received[0].lParam, 4);
}

TEST(WindowMessage, SendFromAnotherThreadWaitsForTheUiThread) {
  MessageRecorder target(7);
  const WindowHandle handle = target.Handle();
  std::atomic<std::intptr_t> result{0};
  std::atomic<bool> done{false};
  std::thread sender([&] {
    result = SendMessage(handle, 10010, 1, 2);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  sender.join();
  EXPECT_EQ(result.load(), 7);
  ASSERT_EQ(target.received.size(), 1u);
  EXPECT_TRUE(target.received[0].onUiThread);
}

}  // namespace
