// A picture of the map page over the drawn demo tiles with the demo drive's
// route, for looking at: runs only when ROAVIX_MAP_SCREENSHOT names the PNG
// to write (under Xvfb with QT_QPA_PLATFORM=xcb, where the page is painted);
// ROAVIX_MAP_ZOOM picks another zoom level than the page's own 14.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include "gps_drive.h"
#include "platform/app_settings.h"
#include "recordings/map/map_dlg.h"
#include "recordings/map/map_texts.h"
#include "skin/local_strings.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

GpsSample SampleAt(const DriveOptions& drive, int second) {
  const DrivePoint p = DriveAt(drive, second);
  const auto split = [](double v, std::int32_t& degrees, std::int32_t& micro) {
    const auto total = std::llround(std::fabs(v) * 1e6);
    degrees = std::int32_t(total / 1000000) * (v < 0 ? -1 : 1);
    micro = std::int32_t(total % 1000000);
  };
  GpsSample s;
  s.status = 'A';
  s.isRmc = 1;
  s.latHemisphere = p.lat < 0 ? 'S' : 'N';
  s.lngHemisphere = p.lon < 0 ? 'W' : 'E';
  split(p.lat, s.latDegrees, s.latMicro);
  split(p.lon, s.lngDegrees, s.lngMicro);
  return s;
}

TEST(MapScreenshot, DemoRouteOverTheDrawnTiles) {
  const QString out = qEnvironmentVariable("ROAVIX_MAP_SCREENSHOT");
  if (out.isEmpty()) GTEST_SKIP() << "set ROAVIX_MAP_SCREENSHOT to the PNG to write";
  const QString bin = qEnvironmentVariable("ROAVIX_BIN_DIR");
  LoadStringBundle(bin + "/" + StringBundleFileName());
  WriteSetting("Settings/Map", "tileUrl", qEnvironmentVariable("ROAVIX_MAP_TILES"));
  MapDlg map(nullptr, bin + "/map/map.html");
  map.resize(480, 360);
  map.show();
  ASSERT_TRUE(WaitFor([&] { return map.PageLoaded() == 1 && map.InitVal() == "true"; }));
  std::vector<GpsSample> samples;
  for (int s = 0; s < 150; ++s) samples.push_back(SampleAt(DriveOptions{}, s));
  ASSERT_EQ(map.SendDrivePath(RouteText(samples), MarkerText(samples)), 1);
  ASSERT_EQ(map.SendMoveTo(samples[100]), 1);
  map.RunScript(kHideNoticeScript);
  if (const QString zoom = qEnvironmentVariable("ROAVIX_MAP_ZOOM"); !zoom.isEmpty())
    map.RunScript(QString("javascript:_map.setZoom(%1, {animate: false});").arg(zoom.toInt()));
  WaitFor([] { return false; }, 500);  // the new zoom's tiles are asked for
  bool loaded = false;
  ASSERT_TRUE(WaitFor([&] {
    map.page()->runJavaScript("document.querySelectorAll('img.leaflet-tile:not(.leaflet-tile-loaded)').length",
                              [&](const QVariant& v) { loaded = v.toInt() == 0; });
    return loaded;
  }));
  WaitFor([] { return false; }, 1500);  // let the compositor paint the last tiles
  ASSERT_TRUE(map.grab().toImage().save(out));
}

}  // namespace
