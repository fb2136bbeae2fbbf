// The real map page in Qt WebEngine: the route, the markers, the notice, a
// marker click, the offline start, the tiles from a folder and the drawn
// demo tiles.
#include <QFileInfo>
#include <QTest>

#include "gps_drive.h"
#include "platform/message_ids.h"
#include "platform/window_message.h"
#include "recordings/map/map_page_fixture.h"
#include "support/message_recorder.h"

namespace {

TEST_F(MapPageTest, ThePageHasItsElementsAndReportsItsMap) {
  auto map = OpenMap();
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  EXPECT_EQ(map->CheckPageReady(), 1);
  // The filter keeps the ids that are not found, so 0 means that every element exists.
  EXPECT_EQ(Eval(*map,
                 "['MapDlg','notice','intro_image','map_canvas','UpdatePosition','UpdatePosition_IDX',"
                 "'UpdatePosition_LAT','UpdatePosition_LNG','InitVal'].filter(id => !document.getElementById(id))"
                 ".length")
                .toInt(),
            0);
  EXPECT_EQ(Eval(*map, "document.getElementById('InitVal').value").toString(), "true");
  EXPECT_EQ(Eval(*map, "getComputedStyle(document.getElementById('notice')).visibility").toString(), "visible");
  // A picture that failed to load has a natural width of 0.
  EXPECT_GT(Eval(*map, "document.getElementById('intro_image').naturalWidth").toInt(), 0);  // picture 327
  EXPECT_EQ(Eval(*map, "_map.getZoom()").toInt(), 14);
  EXPECT_EQ(Eval(*map, "document.querySelector('.leaflet-control-attribution').textContent").toString(),
            QString::fromUtf8("\u00a9 OpenStreetMap contributors"));
  EXPECT_EQ(map->contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_FALSE(map->acceptDrops());
  // The focus proxy is the inner widget that receives the input, so refusing drops on the view
  // alone would not be enough.
  ASSERT_NE(map->focusProxy(), nullptr);
  EXPECT_FALSE(map->focusProxy()->acceptDrops());
  EXPECT_EQ(map->Profile()->httpUserAgent().left(7), "Roavix/");
}

TEST_F(MapPageTest, KeysThatWouldCloseOrScrollStayOutOfThePage) {
  auto map = OpenMap();
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  MessageRecorder owner;
  map->SetOwner(owner.Handle(), 0);
  Eval(*map, "window.keysSeen = []; document.addEventListener('keydown', e => keysSeen.push(e.key), true)");
  QWidget* proxy = map->focusProxy();
  ASSERT_NE(proxy, nullptr);
  map->activateWindow();
  proxy->setFocus();
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A})
    QTest::keyClick(proxy, key);
  // The letter passes: every key before it was kept from the page.
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "keysSeen.join(',')").toString() == "a"; }))
      << Eval(*map, "keysSeen.join(',')").toString().toStdString();
  QCoreApplication::processEvents();
  ASSERT_EQ(owner.received.size(), 1u);  // the space bar's release plays or pauses
  EXPECT_EQ(owner.received[0].id, int(WM_TOGGLE_PLAY));
}

TEST_F(MapPageTest, APageWithoutItsMapIsLoadedAgainAndDropsTextsMeanwhile) {
  auto map = OpenMap();
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  Eval(*map, "setInitVal('false')");  // as a page whose map failed would stand
  // The dialog learns of the page's new value through the event loop, not at the moment the script
  // returns.
  ASSERT_TRUE(WaitFor([&] { return map->InitVal() == "false"; }));
  const int loads = map->PageLoads();
  // The check does more than report: on a loaded page without a map it starts the reload itself
  // and returns -1.
  EXPECT_EQ(map->CheckPageReady(), -1);
  EXPECT_EQ(map->PageLoaded(), 0);  // reloading
  EXPECT_EQ(map->PageLoads(), loads + 1);
  // The two results run opposite ways: RunScript gives 0 for success and 1 for a refused text,
  // while SendDrivePath gives 1 for sent and 0 for dropped.
  EXPECT_EQ(map->RunScript(kShowNoticeScript), 1);
  EXPECT_EQ(map->SendDrivePath("[]", "[]"), 0);
  EXPECT_EQ(map->CheckPageReady(), -1);  // still loading: no second reload
  EXPECT_EQ(map->PageLoads(), loads + 1);
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  EXPECT_EQ(map->CheckPageReady(), 1);
  EXPECT_EQ(map->RunScript(kShowNoticeScript), 0);
}

TEST_F(MapPageTest, RouteMarkersNoticeAndMarkerClick) {
  RequestLog log;
  auto map = OpenMap(&log);
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  MessageRecorder owner;
  const WindowHandle slider = 4242;
  map->SetOwner(owner.Handle(), slider);
  const std::vector<GpsSample> drive = Drive();
  map->SetTrackLength(int(drive.size()));

  ASSERT_EQ(map->SendDrivePath(RouteText(drive), MarkerText(drive)), 1);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_drivePath !== null").toBool(); }));
  EXPECT_EQ(Eval(*map, "document.querySelectorAll('.leaflet-overlay-pane path:not(.leaflet-interactive)').length").toInt(), 1);
  // The view fits the whole route with a margin: closer in than the opening zoom.
  EXPECT_TRUE(Eval(*map, "_map.getBounds().pad(-0.02).contains(_drivePath.getBounds())").toBool());
  EXPECT_GT(Eval(*map, "_map.getZoom()").toInt(), 14);
  EXPECT_EQ(Eval(*map, "_drivePath.getLatLngs().map(p => p.lat.toFixed(6) + ',' + p.lng.toFixed(6)).join(' ')")
                .toString(),
            "48.117300,11.516660 48.117700,11.517260 48.118100,11.517860 48.118500,11.518460 "
            "48.118900,11.519060 48.119300,11.519660");
  EXPECT_EQ(Eval(*map, "_drivePath.options.color + ' ' + _drivePath.options.opacity + ' ' + "
                       "_drivePath.options.weight").toString(), "#FF0000 0.5 3");
  EXPECT_EQ(Eval(*map, "_markersArray.length").toInt(), 1);
  EXPECT_EQ(Eval(*map, "_markersArray[0].options.title").toString(), "48.117700/11.517260");

  // The current position: moves, replaces the last marker and hides the notice.
  for (int k : {2, 4}) {
    ASSERT_EQ(map->SendMoveTo(drive[k]), 1);
    EXPECT_EQ(map->RunScript(kHideNoticeScript), 0);
    const QString expected = LatitudeText(drive[k]) + "," + LongitudeText(drive[k]);
    ASSERT_TRUE(WaitFor([&] {
      return Eval(*map, "_currentPosMarker ? _currentPosMarker.getLatLng().lat.toFixed(6) + ',' + "
                        "_currentPosMarker.getLatLng().lng.toFixed(6) : ''").toString() == expected;
    })) << k;
    EXPECT_EQ(Eval(*map, "document.querySelectorAll('.leaflet-marker-icon[title=\"Current\"]').length").toInt(), 1);
    EXPECT_EQ(Eval(*map, "getComputedStyle(document.getElementById('notice')).visibility").toString(), "hidden");
  }
  // Tiles are asked of OpenStreetMap by default (the log keeps them off the network).
  EXPECT_TRUE(WaitFor([&] {
    for (const QUrl& url : log.Urls())
      if (url.scheme() == "https" && url.host() == "tile.openstreetmap.org") return true;
    return false;
  }));
  // Tiles that fail leave the route and marker drawn, with a one-line notice.
  EXPECT_TRUE(WaitFor([&] {
    return Eval(*map, "getComputedStyle(document.getElementById('tile_notice')).display").toString() == "block";
  }));
  EXPECT_FALSE(Eval(*map, "document.getElementById('tile_notice').textContent").toString().isEmpty());
  EXPECT_EQ(Eval(*map, "document.querySelectorAll('.leaflet-overlay-pane path:not(.leaflet-interactive)').length").toInt(), 1);
  EXPECT_EQ(map->RunScript(kShowNoticeScript), 0);
  EXPECT_TRUE(WaitFor([&] {
    return Eval(*map, "getComputedStyle(document.getElementById('notice')).visibility").toString() == "visible";
  }));
  EXPECT_EQ(map->RunScript("ShowNotice(false);"), 1);  // not a "javascript:" text

  // A click on the start marker, as the user's click reaches Leaflet.
  Eval(*map, "_markersArray[0]._icon.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: 5, "
             "clientY: 5}))");
  ASSERT_TRUE(WaitFor([&] { return !owner.received.empty(); }));
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0].id, int(WM_HSCROLL));
  EXPECT_EQ(owner.received[0].wParam, (WParam(1) << 16) | 8);
  EXPECT_EQ(owner.received[0].lParam, LParam(slider));
  EXPECT_EQ(Eval(*map, "document.getElementById('UpdatePosition_IDX').value").toString(), "1");
  EXPECT_NE(Eval(*map, "document.getElementById('UpdatePosition_LAT').value").toString(), "x");

  // Without a track a click is ignored.
  map->SetTrackLength(0);
  Eval(*map, "_markersArray[0]._icon.dispatchEvent(new MouseEvent('click', {bubbles: true}))");
  Eval(*map, "_markersArray.length");  // one round trip for the channel
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.received.size(), 1u);

  // A new route replaces the old one and the current-position marker.
  ASSERT_EQ(map->SendDrivePath(RouteText({drive[3], drive[4]}), "[]"), 1);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_drivePath.getLatLngs().length").toInt() == 2; }));
  EXPECT_EQ(Eval(*map, "document.querySelectorAll('.leaflet-overlay-pane path:not(.leaflet-interactive)').length").toInt(), 1);
  EXPECT_EQ(Eval(*map, "_markersArray.length + (_currentPosMarker ? 1 : 0)").toInt(), 0);
}

// The position arrives once a second: the page keeps its one marker and
// moves it only to another pixel; the map stays put while the marker is in
// the middle of the view.
TEST_F(MapPageTest, TheCurrentPositionMovesItsOneMarkerOnlyToAnotherPixel) {
  RequestLog log;
  auto map = OpenMap(&log);
  ASSERT_TRUE(WaitFor([&] { return ReadyAtSize(*map); }));
  const GpsSample start = Valid(48.1173, 11.51666);
  ASSERT_EQ(map->SendMoveTo(start), 1);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_currentPosMarker !== null").toBool(); }));
  Eval(*map, "_currentPosMarker._icon.dataset.first = 'yes'");
  // Where the first position put the view; a late look at the page's size
  // may still have rounded it to a pixel.
  const QString centre = "_map.getCenter().lat.toFixed(7) + ',' + _map.getCenter().lng.toFixed(7)";
  QTest::qWait(200);
  const QString placed = Eval(*map, centre).toString();
  ASSERT_TRUE(Eval(*map, "_map.getCenter().distanceTo(L.latLng(48.1173, 11.51666)) < 5").toBool())
      << placed.toStdString();
  const QString markerAt = "_currentPosMarker.getLatLng().lat.toFixed(6) + ',' + "
                           "_currentPosMarker.getLatLng().lng.toFixed(6)";
  struct Case {
    double dLat, dLng;  // from the start
    bool markerMoves;
    const char* why;
  };
  const Case cases[] = {
      {0, 0, false, "the same place"},
      {0.000001, 0.000001, false, "a tenth of a metre: the same pixel at zoom 14"},
      {0.0001, 0.00015, true, "about 15 metres: another pixel"},
      {0.0004, 0.0006, true, "about 60 metres"},
  };
  QString last = "48.117300,11.516660";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const GpsSample to = Valid(48.1173 + c.dLat, 11.51666 + c.dLng);
    ASSERT_EQ(map->SendMoveTo(to), 1);
    // Inside the middle of the view the map stays where it is.
    EXPECT_EQ(Eval(*map, centre).toString(), placed);
    EXPECT_FALSE(Eval(*map, "_map._mapPane.classList.contains('leaflet-pan-anim')").toBool());
    if (c.markerMoves) last = LatitudeText(to) + "," + LongitudeText(to);
    EXPECT_EQ(Eval(*map, markerAt).toString(), last);
    EXPECT_EQ(Eval(*map, "document.querySelectorAll('.leaflet-marker-icon[title=\"Current\"]').length").toInt(), 1);
    EXPECT_EQ(Eval(*map, "_currentPosMarker._icon.dataset.first").toString(), "yes");  // never made again
  }
}

// The map pans back to the position only when it leaves the middle two
// thirds of the view, and not within a while of the user's own pan or zoom.
TEST_F(MapPageTest, TheMapFollowsThePositionOutOfTheMiddleUnlessTheUserMovedIt) {
  RequestLog log;
  auto map = OpenMap(&log);
  ASSERT_TRUE(WaitFor([&] { return ReadyAtSize(*map); }));
  ASSERT_EQ(map->SendMoveTo(Valid(48.1173, 11.51666)), 1);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_currentPosMarker !== null").toBool(); }));
  // 480 x 360 at zoom 14: the middle two thirds end 80 pixels from the sides.
  struct Case {
    double dLng;            // east of the view's centre
    const char* userMoved;  // script that stands for the user's last move
    bool follows;
    const char* why;
  };
  const Case cases[] = {
      {0.0100, "", false, "about 120 pixels east: still in the middle"},
      {0.0200, "", true, "about 230 pixels east: out of the middle"},
      {0.0200, "_userMovedAt = Date.now() - 11000", true, "the user's move was 11 s ago"},
      {0.0200, "_map.getContainer().dispatchEvent(new WheelEvent('wheel', {deltaY: 0}))", false,
       "out of the middle, but the user scrolled the map just now"},
      {0.0200, "_map.getContainer().dispatchEvent(new MouseEvent('mousedown', {bubbles: true}))", false,
       "the user pressed on the map just now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Eval(*map, QString("_userMovedAt = -Infinity; %1; 0").arg(c.userMoved));
    const QString before = Eval(*map, "_map.getCenter().lng.toFixed(6)").toString();
    const double lng = before.toDouble() + c.dLng;
    ASSERT_EQ(map->SendMoveTo(Valid(48.1173, lng)), 1);
    const QString centredOnIt = QString("_map.getCenter().distanceTo(L.latLng(48.1173, %1)) < 3").arg(lng, 0, 'f', 6);
    if (c.follows) {
      EXPECT_TRUE(WaitFor([&] { return Eval(*map, centredOnIt).toBool(); }));
    } else {
      ASSERT_TRUE(WaitFor([&] {
        return Eval(*map, "_currentPosMarker.getLatLng().lng.toFixed(6)").toString() == QString::number(lng, 'f', 6);
      }));
      EXPECT_EQ(Eval(*map, "_map.getCenter().lng.toFixed(6)").toString(), before);
    }
    // The next case starts from the map on the position.
    Eval(*map, QString("_map.setView(L.latLng(48.1173, %1), 14, {animate: false}); 0").arg(lng, 0, 'f', 6));
  }
}

// Offline the map exists all the same (its library is the program's): the
// route and the position are drawn on the plain background with a one-line
// notice in the view's language; back online the tiles are asked for again.
TEST_F(MapPageTest, OfflineTheRouteIsDrawnWithAOneLineNoticeAndOnlineTheTilesComeBack) {
  WriteSetting("Settings/Map", "network", "offline");
  RequestLog log;
  auto map = OpenMap(&log, kLangRussian);
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  const std::vector<GpsSample> drive = Drive();
  map->SetTrackLength(int(drive.size()));
  EXPECT_EQ(map->CheckPageReady(), 1);
  EXPECT_EQ(map->SendDrivePath(RouteText(drive), MarkerText(drive)), 1);
  EXPECT_EQ(map->SendMoveTo(drive[1]), 1);
  EXPECT_EQ(map->RunScript(kHideNoticeScript), 0);
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "_currentPosMarker !== null").toBool(); }));
  EXPECT_EQ(Eval(*map, "_drivePath.getLatLngs().length").toInt(), 6);
  EXPECT_EQ(Eval(*map, "getComputedStyle(document.getElementById('notice')).visibility").toString(), "hidden");
  const QString line = "getComputedStyle(document.getElementById('tile_notice')).display + '|' + "
                       "document.getElementById('tile_notice').textContent";
  EXPECT_EQ(Eval(*map, line).toString(), "block|" + LoadLocalString(300, kLangRussian));
  const int loads = map->PageLoads();

  // Online: no reload (the route stays); the failed tiles are asked again,
  // and when they fail the notice says so.
  WriteSetting("Settings/Map", "network", "online");
  const qsizetype asked = log.Urls().size();
  EXPECT_EQ(map->SendMoveTo(drive[2]), 1);
  EXPECT_TRUE(WaitFor([&] { return Eval(*map, line).toString() == "block|" + LoadLocalString(301, kLangRussian); }));
  EXPECT_GT(log.Urls().size(), asked);
  EXPECT_EQ(map->PageLoads(), loads);
  EXPECT_EQ(Eval(*map, "_drivePath.getLatLngs().length").toInt(), 6);
}

TEST_F(MapPageTest, TilesFromAFolderNeedNoNetwork) {
  // The tiles and the settings must be in place before the map is opened, since the page asks for
  // tiles as soon as it has its map.
  WriteTiles();
  WriteSetting("Settings/Map", "tileUrl", tiles.path());
  WriteSetting("Settings/Map", "network", "offline");  // a folder works whatever the network state
  RequestLog log;
  auto map = OpenMap(&log);
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  EXPECT_EQ(map->CheckPageReady(), 1);
  const std::vector<GpsSample> drive = Drive();
  ASSERT_EQ(map->SendDrivePath(RouteText(drive), MarkerText(drive)), 1);
  ASSERT_EQ(map->SendMoveTo(drive[2]), 1);
  // One loaded tile is enough, but it must be waited for: a log read too early might hold no tile
  // request at all.
  ASSERT_TRUE(WaitFor([&] { return Eval(*map, "document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0; }));
  const QList<QUrl> urls = log.Urls();
  int tileRequests = 0;
  for (const QUrl& url : urls) {
    // Blocked requests are logged too, so this shows that the page did not even try the network.
    EXPECT_TRUE(url.scheme() == "qrc" || url.scheme() == "file" || url.scheme() == "data") << url.toString().toStdString();
    // The page is itself loaded from a file, so the folder's path is what tells tiles from its
    // other parts.
    if (url.scheme() == "file" && url.path().startsWith(tiles.path())) ++tileRequests;
  }
  EXPECT_GT(tileRequests, 0);
}

// The drawn demo tiles (build/map-tiles) hold every tile of the view on the
// demo drive's route, at the position 100 seconds into it. (The page's first
// view, before the route, lies outside them.)
TEST_F(MapPageTest, TheDrawnDemoTilesCoverTheDemoDrive) {
  const QString demoTiles = qEnvironmentVariable("ROAVIX_MAP_TILES");
  ASSERT_TRUE(QFileInfo::exists(demoTiles + "/done")) << "the demo tiles in " << demoTiles.toStdString();
  WriteSetting("Settings/Map", "tileUrl", demoTiles);
  auto map = OpenMap();
  ASSERT_TRUE(WaitFor([&] { return Ready(*map); }));
  Eval(*map, "window._failedTiles = []; _tiles.on('tileerror', function (e) {"
             " _failedTiles.push(_tiles._tileCoordsToKey(e.coords)); }); true");
  std::vector<GpsSample> drive;
  for (int second = 0; second < 150; ++second) {
    const DrivePoint p = DriveAt(DriveOptions{}, second);
    drive.push_back(Valid(p.lat, p.lon));
  }
  ASSERT_EQ(map->SendDrivePath(RouteText(drive), MarkerText(drive)), 1);
  ASSERT_EQ(map->SendMoveTo(drive[100]), 1);
  const DrivePoint at = DriveAt(DriveOptions{}, 100);
  const QString onRoute = QString("_map.getBounds().contains([%1, %2])").arg(at.lat, 0, 'f', 6).arg(at.lon, 0, 'f', 6);
  ASSERT_TRUE(WaitFor([&] {
    return Eval(*map, onRoute + " && !_tiles.isLoading() && "
                          "document.querySelectorAll('img.leaflet-tile-loaded').length > 0")
        .toBool();
  }));
  EXPECT_EQ(Eval(*map, "document.querySelectorAll('img.leaflet-tile:not(.leaflet-tile-loaded)').length").toInt(), 0);
  EXPECT_EQ(Eval(*map, "_failedTiles.filter(function (k) { return _tiles._tiles[k] && _tiles._tiles[k].current; })"
                       ".join(' ')")
                .toString()
                .toStdString(),
            "");
}

}  // namespace
