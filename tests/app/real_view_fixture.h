#pragma once
// The real main frame and view on the shipped skin, offscreen, with scripted
// dialogs: the fixture of the tests that drive the view as a user would.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "platform/scripted_dialogs.h"
#include "skin/local_strings.h"
#include "support/test_paths.h"

class RealViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  void SetUp() override {
    ASSERT_TRUE(frame.Create());
    frame.show();
    QApplication::processEvents();
    view = frame.View();
  }

  ScriptedDialogs dialogs;
  CMainFrame frame;
  CChildView* view = nullptr;
};
