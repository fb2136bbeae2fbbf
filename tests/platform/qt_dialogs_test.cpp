/*
 * Checks that bar-separated filters become Qt's form, with a label's own pattern list replaced,
 * not doubled.
 */
#include "platform/qt_dialogs.h"

#include <gtest/gtest.h>

TEST(QtDialogs, FiltersBecomeQtFilters) {
  EXPECT_EQ(ToQtFileFilter("Video File (*.mp4, *.avi)|*.mp4;*.avi|MP4 File (*.mp4)|*.mp4||"),
            "Video File (*.mp4 *.avi);;MP4 File (*.mp4)");
  EXPECT_EQ(ToQtFileFilter("Pictures|*.png;*.jpg||"), "Pictures (*.png *.jpg)");
}
