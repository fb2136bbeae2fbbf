// What the viewer remembers between runs: every stored value checked on
// reading (bad ones give their defaults, places off every screen are
// dropped), and the round trip through the settings file.
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/view/view_state.h"
#include "platform/app_settings.h"

namespace {

const QList<QRect> kTwoScreens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
const StateSizes kSizes{QSize(1034, 600), QSize(440, 250), QSize(440, 250)};

TEST(ViewState, BadValuesGiveTheirDefaults) {
  QTemporaryDir folder;
  struct Case {
    const char* key;
    QVariant value;
    bool changed;  // the value is taken; else the default stays
  };
  const Case cases[] = {
      {"volume", "90", true},         {"volume", "0", true},          {"volume", "128", true},
      {"volume", "129", false},       {"volume", "-1", false},        {"volume", "loud", false},
      {"muted", "true", true},        {"muted", "yes", false},        {"speedUnit", "mph", true},
      {"speedUnit", "knots", false},  {"lastFolder", folder.path(), true},
      {"lastFolder", folder.filePath("gone"), false},                 {"lastFolder", "relative/dir", false},
      {"listShown", "false", true},   {"listShown", "0", false},      {"mapShown", "false", true},
      {"tripsShown", "true", true},   {"tripsShown", "on", false},
      {"listPosition", "100,700", true},  {"listPosition", "2000,500", true},  // the second screen
      {"listPosition", "3300,100", false},  // right of every screen
      {"listPosition", "100,-200", false},  // its top above the screens: no grip
      {"listPosition", "100", false},       {"listPosition", "a,b", false},
      {"windowPosition", "40,30", true},    {"windowPosition", "-1000,30", false},
      {"windowPosition", "3150,30", false},  // 50 pixels left on the second screen
  };
  const ViewState defaults;
  for (const Case& c : cases) {
    const ViewState state = CheckedViewState({{c.key, c.value}}, kTwoScreens, kSizes);
    const bool changed = StoredViewState(state) != StoredViewState(defaults);
    EXPECT_EQ(changed, c.changed) << c.key << "=" << c.value.toString().toStdString();
  }
  EXPECT_EQ(CheckedViewState({}, {}, kSizes).volume, 50);
}

TEST(ViewState, WrittenThenReadGivesTheSameAndResetForgetsIt) {
  QTemporaryDir config;
  SetUserSettingsFolder(config.path());
  QTemporaryDir folder;
  ViewState state;
  state.volume = 77;
  state.muted = true;
  state.mph = true;
  state.lastFolder = folder.path();
  state.listShown = false;
  state.tripsShown = true;
  state.mapPosition = QPoint(2100, 300);
  state.windowPosition = QPoint(10, 20);
  WriteViewState(state);
  // The file as a user finds it: group State, plain values.
  QSettings file(config.path() + "/Roavix/Roavix.conf", QSettings::IniFormat);
  EXPECT_EQ(file.value("State/volume").toString(), "77");
  EXPECT_EQ(file.value("State/speedUnit").toString(), "mph");
  EXPECT_EQ(file.value("State/mapPosition").toString(), "2100,300");
  EXPECT_EQ(StoredViewState(ReadViewState(kTwoScreens, kSizes)), StoredViewState(state));
  // The settings beside it stay when the state is forgotten.
  file.setValue("Settings/Map/tileUrl", "/tiles");
  file.sync();
  ForgetViewState();
  QSettings after(config.path() + "/Roavix/Roavix.conf", QSettings::IniFormat);
  EXPECT_FALSE(after.contains("State/volume"));
  EXPECT_EQ(after.value("Settings/Map/tileUrl").toString(), "/tiles");
  EXPECT_EQ(StoredViewState(ReadViewState(kTwoScreens, kSizes)), StoredViewState(ViewState{}));
  SetUserSettingsFolder({});
}

}  // namespace
