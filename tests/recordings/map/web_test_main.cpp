// Test programs of the map page: a QApplication that Qt WebEngine can run in
// on the offscreen platform (no GPU), with settings and profile data in a
// folder of their own.
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app_settings.h"
#include "recordings/map/map_dlg.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
  PrepareMapBrowser();
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir settingsDir;
  SetUserSettingsFolder(settingsDir.path());
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
