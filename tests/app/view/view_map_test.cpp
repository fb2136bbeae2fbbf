// The map that follows, in the real main view with the real engine and the
// real map page, offscreen: offline the route is drawn with a one-line
// notice, coloured by speed with a legend that follows the unit toggle, and
// a click on the route seeks to that second.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "app/child_view.h"
#include "app/main_frame.h"
#include "app/view/view_ids.h"
#include "app/view/view_playback.h"
#include "platform/app_settings.h"
#include "platform/scripted_dialogs.h"
#include "recordings/fixture_paths.h"
#include "recordings/map/map_bg_dlg.h"
#include "recordings/map/map_page_fixture.h"
#include "support/test_paths.h"

namespace {

class ViewMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  void SetUp() override {
    // Tiles from nowhere, and the computer offline.
    WriteSetting("Settings/Map", "tileUrl", "https://tiles.invalid/{z}/{x}/{y}.png");
    WriteSetting("Settings/Map", "network", "offline");
    ASSERT_TRUE(frame.Create());
    view = frame.View();
    playback = std::make_unique<ViewPlayback>(*view);
    view->SetPlayback(playback.get());
    frame.show();
    view->MapPanel().show();
    QApplication::processEvents();
    ASSERT_TRUE(QFile::copy(RecordingFixture("0101123000012.mp4"), card.filePath("0101123000012.mp4")));
    map = view->MapPanel().MapView();
    ASSERT_NE(map, nullptr);
  }
  void TearDown() override {
    playback->Shutdown();
    view->SetPlayback(nullptr);
    playback.reset();
    WriteSetting("Settings/Map", "tileUrl", QString());
    WriteSetting("Settings/Map", "network", "auto");
  }
  QString Js(const QString& script) { return Eval(*map, script).toString(); }
  PlaybackController& Controller() { return playback->Controller(); }

  ScriptedDialogs dialogs;
  QTemporaryDir card;
  CMainFrame frame;
  CChildView* view = nullptr;
  std::unique_ptr<ViewPlayback> playback;
  MapDlg* map = nullptr;
};

TEST_F(ViewMapTest, OfflineTheRouteIsColouredWithAOneLineNoticeTheLegendFollowsTheUnitAndAClickSeeks) {
  view->AddPaths({card.path()});
  ASSERT_TRUE(Controller().IsOpen());
  ASSERT_TRUE(WaitFor([&] { return Js("String(_currentPosMarker !== null && _speedPaths !== null)") == "true"; }));
  const int samples = Controller().SampleCount();
  ASSERT_GT(samples, 3);
  EXPECT_EQ(Js("String(_routePoints.length)").toInt(), samples);
  EXPECT_EQ(Js("getComputedStyle(document.getElementById('notice')).visibility"), "hidden");
  // The program tells the page it is offline on its next look at the
  // network; a failed tile may show its own notice before that.
  const QString notice = "getComputedStyle(document.getElementById('tile_notice')).display + '|' + "
                         "document.getElementById('tile_notice').textContent";
  EXPECT_TRUE(WaitFor([&] { return Js(notice) == "block|" + LoadLocalString(300, view->Language()); }))
      << Js(notice).toStdString();
  EXPECT_GT(Js("String(_speedPaths.getLayers().length)").toInt(), 0);
  const QString unit = "document.querySelector('#speed_legend .speed_legend_unit').textContent";
  EXPECT_EQ(Js(unit), LoadLocalString(302, view->Language()));

  // The unit label of the bar switches the legend too.
  CStaticEx& kmh = view->Label(kLblKmh);
  QTest::mouseClick(&kmh, Qt::LeftButton, {}, kmh.rect().center());
  EXPECT_TRUE(WaitFor([&] { return Js(unit) == LoadLocalString(303, view->Language()); }));

  // A click on the route at the last sample's place seeks there.
  Controller().Pause();
  const int target = samples - 1;
  Js(QString("var p = _map.latLngToContainerPoint(_routePoints[%1]); var r = _map.getContainer()"
             ".getBoundingClientRect(); var o = {bubbles: true, cancelable: true, view: window, clientX: r.left + p.x,"
             " clientY: r.top + p.y}; document.elementFromPoint(o.clientX, o.clientY).dispatchEvent("
             "new MouseEvent('click', o)); ''")
         .arg(target));
  EXPECT_TRUE(WaitFor([&] { return Controller().LastSecond() == target; })) << Controller().LastSecond();
  EXPECT_EQ(Controller().PausedFlag(), 1);
}

}  // namespace
