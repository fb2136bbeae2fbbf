// The controls with the real skin from the resource archive beside the
// program, and the control sheet of roavix-tool.
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/command_ids.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/res_storage.h"
#include "skin/controls/control_test_support.h"
#include "skin/skin_components.h"
#include "support/built_skin.h"
#include "support/test_paths.h"

namespace {

using namespace skin_component;

class RealSkin : public BuiltSkinTest {
 protected:
  void SetUp() override { ASSERT_TRUE(loaded) << "the archive beside the program"; }
};

TEST_F(RealSkin, ShapedButtonTakesItsImageSizeMaskAndStates) {
  const auto images = ImagesOf<ButtonImages>(storage->GetImages(kPlay));
  ASSERT_FALSE(images.normal.isNull());
  MessageWidget bar;
  bar.resize(200, 100);
  CButtonEx button(&bar);
  button.skinFlags |= BTN_SHAPED;
  button.Create(&bar, QRect(4, 4, 1, 1), ID_PLAY);
  button.SetImages(images);
  EXPECT_EQ(button.size(), images.normal.size());
  EXPECT_FALSE(button.mask().isEmpty());
  EXPECT_LT(button.mask().boundingRect().width() * button.mask().boundingRect().height(),
            images.normal.width() * images.normal.height() + 1);
  bar.show();
  const QPoint middle(button.width() / 2, button.height() / 2);
  const QImage normal = Render(&button);
  QTest::mouseMove(&button, middle);
  const QImage hover = Render(&button);
  EXPECT_NE(normal, hover) << "the hover image differs";
  EXPECT_EQ(ImagesOf<ButtonImages>(storage->GetImages(kPlay)).normal, images.normal)
      << "the skin's own images stay as they were";
}

TEST_F(RealSkin, SliderUsesTheThumbAndTheListLaysOutItsBars) {
  CSliderCtrlEx slider;
  slider.SetImages(ImagesOf<SliderImages>(storage->GetImages(kVolume)));
  slider.resize(storage->GetRect(kVolume).ToQRect().size());
  const QRect thumb = slider.ThumbRect();
  EXPECT_GT(thumb.width(), 0);
  slider.SetPos(100);
  EXPECT_EQ(slider.ThumbRect().left() + slider.ThumbRect().width(), slider.width()) << "at the end of the track";

  QWidget panel;
  panel.resize(600, 400);
  auto* list = new CSkinListCtrl(&panel);
  const QRect skinRect = storage->GetRect(kList).ToQRect();
  list->setGeometry(skinRect);
  list->Init([] { return -1; });
  const auto listImages = ImagesOf<ListImages>(storage->GetImages(kList));
  list->SetImages(listImages);
  EXPECT_EQ(list->width(), skinRect.width() - listImages.verScrollbarTop.width());
  EXPECT_EQ(list->VerticalBar()->geometry().height(), skinRect.height());
  EXPECT_EQ(list->Header()->height(), listImages.colHdrSpan.height());
}

TEST(ControlSheet, WritesOnePictureOfTheControlsWithTheRealSkin) {
  QTemporaryDir dir;
  const QString out = dir.filePath("controls.png");
  QProcess tool;
  tool.start(TestBinFile("roavix-tool"), {"control-sheet", out});
  ASSERT_TRUE(tool.waitForFinished(120000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  // The tool's whole standard output has to be one JSON object, since anything else printed there
  // would break the parsing.
  const QJsonObject result = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
  const QImage sheet(out);
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet.width(), result["width"].toInt());
  EXPECT_EQ(result["animationFrames"].toInt(), 12);
  EXPECT_GT(result["controls"].toInt(), 100);

  // Without the output path the tool has to fail with an exit code and say something on standard
  // error.
  QProcess bad;
  bad.start(TestBinFile("roavix-tool"), {"control-sheet"});
  ASSERT_TRUE(bad.waitForFinished(60000));
  EXPECT_NE(bad.exitCode(), 0);
  EXPECT_FALSE(bad.readAllStandardError().isEmpty());
}

}  // namespace
