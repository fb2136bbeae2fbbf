// The screen saver inhibition, against a session bus of the test's own.
#include <gtest/gtest.h>

#include <memory>

#include "platform/keep_awake.h"
#include "platform/private_session_bus.h"

namespace {

// The service and the client have separate connections, as two programs would. The bus is declared
// first and so destroyed last, after the objects that use it.
class KeepAwakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without a bus.
    ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
    service = bus.Connect("service");
    ASSERT_TRUE(saver.Register(service));
    client = bus.Connect("client");
    ASSERT_TRUE(client.isConnected());
  }
  PrivateSessionBus bus;
  FakeScreenSaver saver;
  // QDBusConnection has no default constructor, so both start as placeholders until SetUp assigns
  // real connections.
  QDBusConnection service{QString()};
  QDBusConnection client{QString()};
};

TEST_F(KeepAwakeTest, OneInhibitionWhileOnReleasedWhenOff) {
  KeepAwake awake("Roavix", "Playing a recording", client);
  awake.SetOn(true);
  awake.SetOn(true);  // already asked: no second one
  // The cookie arrives as a reply, so the event loop must run before anything is held.
  ASSERT_TRUE(ProcessUntil([&] { return awake.Held(); }));
  awake.SetOn(true);
  awake.SetOn(false);
  // Held() turns false at once, while the release reaches the service only when events are
  // processed.
  EXPECT_FALSE(awake.Held());
  ASSERT_TRUE(ProcessUntil([&] { return saver.calls.size() == 2; }));
  awake.SetOn(false);  // nothing held: nothing sent
  awake.SetOn(true);
  ASSERT_TRUE(ProcessUntil([&] { return awake.Held(); }));
  awake.SetOn(false);
  ASSERT_TRUE(ProcessUntil([&] { return saver.calls.size() == 4; }));
  // Exactly four calls show that the repeated SetOn calls sent nothing, and the numbers show that
  // each release names its own cookie.
  EXPECT_EQ(saver.calls, (QStringList{"Inhibit Roavix|Playing a recording -> 1", "UnInhibit 1",
                                      "Inhibit Roavix|Playing a recording -> 2", "UnInhibit 2"}));
  EXPECT_EQ(saver.held, 0);
}

TEST_F(KeepAwakeTest, OffBeforeTheAnswerReleasesOnceItComes) {
  KeepAwake awake("Roavix", "Playing a recording", client);
  awake.SetOn(true);
  // No cookie is known yet, so the release has to wait for the reply to the first request.
  awake.SetOn(false);
  ASSERT_TRUE(ProcessUntil([&] { return saver.calls.size() == 2; }));
  EXPECT_EQ(saver.calls.last(), "UnInhibit 1");
  EXPECT_FALSE(awake.Held());
  EXPECT_EQ(saver.held, 0);
}

TEST_F(KeepAwakeTest, EndOfTheProgramReleases) {
  auto awake = std::make_unique<KeepAwake>("Roavix", "Playing a recording", client);
  awake->SetOn(true);
  ASSERT_TRUE(ProcessUntil([&] { return awake->Held(); }));
  awake.reset();
  // The destructor sends the release, but the service in this same process still needs the event
  // loop to receive it.
  ASSERT_TRUE(ProcessUntil([&] { return saver.calls.size() == 2; }));
  EXPECT_EQ(saver.calls.last(), "UnInhibit 1");
}

TEST_F(KeepAwakeTest, WithoutAServiceOrABusNothingHappens) {
  QDBusConnection other = bus.Connect("other");
  // With the name given up, a request still goes out on a working bus but nobody owns the address,
  // unlike noBus, which has no connection at all.
  service.unregisterService("org.freedesktop.ScreenSaver");
  KeepAwake noService("Roavix", "Playing a recording", other);
  noService.SetOn(true);
  KeepAwake noBus("Roavix", "Playing a recording",
                  QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nobus"));
  noBus.SetOn(true);
  // IsOn() tells what was asked for, not whether an inhibition is held.
  EXPECT_TRUE(noBus.IsOn());
  EXPECT_FALSE(noBus.Asking());
  // The failed request must stop counting as pending, or this wait runs out.
  ASSERT_TRUE(ProcessUntil([&] { return !noService.Asking(); }));
  EXPECT_FALSE(noService.Held());
  EXPECT_FALSE(noBus.Held());
  noService.SetOn(false);
  noBus.SetOn(false);
  EXPECT_TRUE(saver.calls.isEmpty());
  // This connection was not made through bus.Connect, so the bus's destructor would not close it.
  QDBusConnection::disconnectFromBus("nobus");
}

}  // namespace
