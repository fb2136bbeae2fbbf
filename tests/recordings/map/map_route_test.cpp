// The route on the real map page: coloured by speed with a legend in the
// chosen unit, the hover tip and the click that seeks, and the fit that
// follows the page's size until the user moves the map.
#include "recordings/map/map_page_fixture.h"
#include "support/qt_printers.h"

namespace {

class MapRouteTest : public MapPageTest {
 protected:
  // The drive on the page with its speeds (km/h; sample 0 has no fix).
  std::unique_ptr<MapDlg> OpenRoute(const std::vector<double>& speeds, std::uint16_t language = kLangEnglish,
                                    const std::vector<GpsSample>& samples = Drive()) {
    auto map = OpenMap(&log, language);
    EXPECT_TRUE(WaitFor([&] { return Ready(*map); }));
    drive = samples;
    map->SetTrackLength(int(drive.size()));
    EXPECT_EQ(map->SendDrivePath(RouteText(drive), MarkerText(drive)), 1);
    QStringList times;
    for (int k = 0; k < int(drive.size()); ++k) times << QString("0:0%1  2014/01/01 16:30:0%1").arg(k);
    EXPECT_EQ(map->RunScript(RouteSpeedsScript(speeds, times)), 0);
    EXPECT_TRUE(WaitFor([&] { return Eval(*map, "_routeSpeeds.length").toInt() == int(drive.size()); }));
    EXPECT_EQ(map->RunScript(kHideNoticeScript), 0);  // as after the first position
    return map;
  }

  // The page's pixel of sample k, in the view's coordinates.
  static QPoint PixelOf(MapDlg& map, int k) {
    const QVariantList xy =
        Eval(map, QString("var p = _map.latLngToContainerPoint(_routePoints[%1]); [Math.round(p.x), Math.round(p.y)]")
                      .arg(k))
            .toList();
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
  }

  static QString Legend(MapDlg& map) {
    return Eval(map, "var l = document.getElementById('speed_legend'); l ? Array.from(l.querySelectorAll("
                     "'.speed_legend_tick')).map(t => t.textContent).join(',') + ' ' + "
                     "l.querySelector('.speed_legend_unit').textContent : ''")
        .toString();
  }

  // The pointer as it reaches the page: over the route's line at a pixel of
  // the view.
  static void Pointer(MapDlg& map, const char* type, const QPoint& at) {
    Eval(map, QString("var r = _map.getContainer().getBoundingClientRect(); var o = {bubbles: true, cancelable: true, "
                      "view: window, clientX: r.left + %2, clientY: r.top + %3}; "
                      "var t = document.elementFromPoint(o.clientX, o.clientY) || _map.getContainer(); "
                      "t.dispatchEvent(new MouseEvent('%1', o)); 0")
                  .arg(type)
                  .arg(at.x())
                  .arg(at.y()));
  }

  static QString Tip(MapDlg& map) {
    return Eval(map, "var t = document.querySelector('.leaflet-tooltip'); t ? t.textContent : ''").toString();
  }

  RequestLog log;
  std::vector<GpsSample> drive;
};

// Consecutive pieces of one 10 km/h band are one line; the scale is fixed:
// green at 0, red from 120 km/h on.
TEST_F(MapRouteTest, TheRouteIsColouredBySpeedWithALegendInTheChosenUnit) {
  auto map = OpenRoute({-1, 5, 5, 50, 130, 130});
  EXPECT_EQ(Eval(*map, "_speedPaths.getLayers().map(l => l.getLatLngs().length + ' ' + l.options.color).join('; ')")
                .toString()
                .toStdString(),
            "3 hsl(120, 90%, 40%); 2 hsl(100, 90%, 40%); 2 hsl(30, 90%, 40%); 2 hsl(0, 90%, 40%)");
  // Drawn: the route's casing, its four coloured pieces; the line that takes
  // the pointer is not painted.
  EXPECT_EQ(Eval(*map, "Array.from(document.querySelectorAll('.leaflet-overlay-pane path')).filter("
                       "p => getComputedStyle(p).strokeOpacity !== '0').length")
                .toInt(),
            5);
  EXPECT_EQ(Legend(*map), "0,30,60,90,120 km/h");
  EXPECT_EQ(map->RunScript(SpeedUnitScript(true)), 0);
  EXPECT_TRUE(WaitFor([&] { return Legend(*map) == "0,20,40,60,75 mph"; })) << Legend(*map).toStdString();
  // Speeds that are not numbers are unknown: grey.
  EXPECT_EQ(map->RunScript("javascript:SetRouteSpeeds(['x', {}, null, 200, 200, 200], 'no');"), 0);
  EXPECT_EQ(Eval(*map, "_speedPaths.getLayers().map(l => l.options.color).join('; ')").toString().toStdString(),
            "#808080; hsl(0, 90%, 40%)");
  // No speed known at all: plain, and no legend.
  EXPECT_EQ(map->RunScript(RouteSpeedsScript({-1, -1, -1, -1, -1, -1}, {})), 0);
  EXPECT_TRUE(WaitFor([&] { return Legend(*map).isEmpty(); }));
  EXPECT_EQ(Eval(*map, "_speedPaths === null && _drivePath.options.color === '#FF0000'").toBool(), true);
  EXPECT_EQ(map->RunScript(SpeedUnitScript(false)), 0);
  EXPECT_EQ(map->RunScript(RouteSpeedsScript({-1, 5, 5, 50, 130, 130}, {})), 0);
  EXPECT_TRUE(WaitFor([&] { return !Legend(*map).isEmpty(); }));
  // A new route comes without speeds: plain, and no legend.
  EXPECT_EQ(map->SendDrivePath(RouteText(drive), "[]"), 1);
  EXPECT_TRUE(WaitFor([&] { return Legend(*map).isEmpty(); }));
  EXPECT_EQ(Eval(*map, "_speedPaths === null && _drivePath.options.color === '#FF0000'").toBool(), true);
}

TEST_F(MapRouteTest, TheLegendUsesTheViewsLanguage) {
  auto map = OpenRoute({-1, 5, 5, 50, 130, 130}, kLangRussian);
  EXPECT_EQ(Legend(*map), "0,30,60,90,120 " + LoadLocalString(302, kLangRussian));
  map->RunScript(SpeedUnitScript(true));
  EXPECT_TRUE(WaitFor([&] { return Legend(*map) == "0,20,40,60,75 " + LoadLocalString(303, kLangRussian); }));
}

// The pointer over the route shows the nearest sample's time and speed in
// the unit; a click there is a seek to that sample's second.
TEST_F(MapRouteTest, HoveringTheRouteShowsTimeAndSpeedAndAClickSeeksToThatSecond) {
  auto map = OpenRoute({-1, 5, 5, 50, 130, 130});
  std::vector<int> seeks;
  map->SetRouteSeekHandler([&](int second) { seeks.push_back(second); });
  const QPoint at3 = PixelOf(*map, 3), at4 = PixelOf(*map, 4);
  // A little beside sample 3, nearer to it than to 4.
  const QPoint near3 = at3 + (at4 - at3) / 5 + QPoint(0, 3);
  Pointer(*map, "mouseover", near3);
  Pointer(*map, "mousemove", near3);
  EXPECT_TRUE(WaitFor([&] { return Tip(*map) == "0:03  2014/01/01 16:30:03\n50 km/h"; })) << Tip(*map).toStdString();
  map->RunScript(SpeedUnitScript(true));
  Pointer(*map, "mousemove", at4 + QPoint(1, 0));
  EXPECT_TRUE(WaitFor([&] { return Tip(*map) == "0:04  2014/01/01 16:30:04\n81 mph"; })) << Tip(*map).toStdString();

  Pointer(*map, "click", near3);
  EXPECT_TRUE(WaitFor([&] { return seeks.size() == 1; }));
  EXPECT_EQ(seeks, std::vector<int>{3});
  // Away from the route a click seeks nothing; without a track neither.
  Pointer(*map, "click", near3 + QPoint(0, 60));
  map->SetTrackLength(0);
  Pointer(*map, "click", at4);
  Eval(*map, "0");  // a round trip for the channel
  QCoreApplication::processEvents();
  EXPECT_EQ(seeks, std::vector<int>{3});
}

// The fit follows the page's size (the panel may still be laid out) until
// the user zooms or pans; then the view stays his.
TEST_F(MapRouteTest, TheRouteIsFittedAgainWhenThePageResizesUntilTheUserMovesTheMap) {
  auto map = OpenRoute({-1, 5, 5, 50, 130, 130});
  const QString inView = "_map.getBounds().contains(_drivePath.getBounds())";
  const int wide = Eval(*map, "_map.getZoom()").toInt();
  map->resize(120, 90);
  EXPECT_TRUE(WaitFor([&] { return Eval(*map, "_map.getSize().x").toInt() == 120; }));
  EXPECT_TRUE(WaitFor([&] { return Eval(*map, inView).toBool(); }));
  const int small = Eval(*map, "_map.getZoom()").toInt();
  EXPECT_LT(small, wide);

  Eval(*map, "_map.getContainer().dispatchEvent(new WheelEvent('wheel', {deltaY: 0})); 0");
  map->resize(480, 360);
  EXPECT_TRUE(WaitFor([&] { return Eval(*map, "_map.getSize().x").toInt() == 480; }));
  Eval(*map, "0");
  EXPECT_EQ(Eval(*map, "_map.getZoom()").toInt(), small);
}

// The position at the route's ends lies outside the middle of the fitted
// view: the map stays on the whole route. Zoomed in by the user (a while
// ago), it follows the position again.
TEST_F(MapRouteTest, TheFittedRouteStaysInViewWhileThePositionRunsAlongIt) {
  // Due east, about 180 pixels at zoom 15: the ends lie outside the middle
  // of a view 240 pixels wide.
  std::vector<GpsSample> east;
  for (int k = 0; k < 6; ++k) east.push_back(Valid(48.1173, 11.51666 + 0.00772 * k / 5));
  auto map = OpenRoute({5, 5, 5, 50, 130, 130}, kLangEnglish, east);
  const QString inView = "_map.getBounds().contains(_drivePath.getBounds())";
  map->resize(240, 180);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_map.getSize().x").toInt() == 240 && Eval(*map, inView).toBool(); }));
  const QString centre = "_map.getCenter().lat.toFixed(6) + ',' + _map.getCenter().lng.toFixed(6)";
  const QString fitted = Eval(*map, centre).toString();
  for (int k : {0, 5}) {
    SCOPED_TRACE(k);
    ASSERT_EQ(map->SendMoveTo(drive[k]), 1);
    EXPECT_FALSE(Eval(*map, QString("inMiddle(_routePoints[%1])").arg(k)).toBool());
    EXPECT_EQ(Eval(*map, centre).toString(), fitted);
    EXPECT_TRUE(Eval(*map, inView).toBool());
  }
  Eval(*map, "_map.setZoom(_map.getZoom() + 3, {animate: false}); _userMovedAt = Date.now() - 11000; 0");
  ASSERT_FALSE(Eval(*map, inView).toBool());
  ASSERT_EQ(map->SendMoveTo(drive[0]), 1);
  EXPECT_TRUE(WaitFor([&] { return Eval(*map, "_map.getCenter().distanceTo(_routePoints[0]) < 3").toBool(); }));
}

}  // namespace
