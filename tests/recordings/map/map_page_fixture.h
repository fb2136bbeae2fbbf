#pragma once
// The real map page in Qt WebEngine for the page's tests: waiting on the
// page, running script in it, a log of its requests, a test drive and a
// folder of tiles around it.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/app_settings.h"
#include "recordings/map/map_dlg.h"
#include "recordings/map/map_texts.h"
#include "skin/local_strings.h"
#include "support/event_wait.h"


// A guard against a page that never answers; no test measures time.
inline constexpr int kPatienceMs = 60000;

inline bool WaitFor(const std::function<bool()>& done) { return RunEventsUntil(done, kPatienceMs); }

inline QVariant Eval(MapDlg& map, const QString& script) {
  QVariant result;
  bool done = false;
  map.page()->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  EXPECT_TRUE(WaitFor([&] { return done; })) << script.toStdString();
  return result;
}

// Records every request the page makes; blocks those to the network.
class RequestLog : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    QMutexLocker lock(&mutex);
    urls << url;
    if (url.scheme() == "http" || url.scheme() == "https") info.block(true);
  }
  QList<QUrl> Urls() {
    QMutexLocker lock(&mutex);
    return urls;
  }

 private:
  QMutex mutex;
  QList<QUrl> urls;
};


inline GpsSample Valid(double lat, double lng) {
  GpsSample s;
  s.status = 'A';
  s.isRmc = 1;
  s.latHemisphere = lat < 0 ? 'S' : 'N';
  s.lngHemisphere = lng < 0 ? 'W' : 'E';
  const auto micro = [](double v) { return std::int32_t(std::llround(std::fabs(v) * 1e6)) % 1000000; };
  s.latDegrees = std::int32_t(lat);
  s.latMicro = micro(lat);
  s.lngDegrees = std::int32_t(lng);
  s.lngMicro = micro(lng);
  return s;
}

inline std::vector<GpsSample> Drive() {
  std::vector<GpsSample> samples;
  for (int k = 0; k < 6; ++k) samples.push_back(Valid(48.1173 + 0.0004 * k, 11.51666 + 0.0006 * k));
  samples[0].status = 'V';  // the start marker is the first valid sample: index 1
  return samples;
}

class MapPageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString bin = qEnvironmentVariable("ROAVIX_BIN_DIR");
    ASSERT_TRUE(LoadStringBundle(bin + "/" + StringBundleFileName())) << "string bundle in " << bin.toStdString();
  }
  static void TearDownTestSuite() { UnloadStringBundle(); }

  void SetUp() override {
    ASSERT_TRUE(tiles.isValid());
    WriteSetting("Settings/Map", "tileUrl", QString());
    WriteSetting("Settings/Map", "network", "auto");
  }

  // A small folder of tiles around the test drive: zooms 14 to 17 (the view
  // fitted to the route), 3 x 3 tiles each.
  void WriteTiles() {
    for (int z = 14; z <= 17; ++z) WriteTiles(z);
  }
  void WriteTiles(int z) {
    const int n = 1 << z;
    const double lat = 48.1173 * M_PI / 180;
    const int cx = int((11.51666 + 180) / 360 * n);
    const int cy = int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / M_PI) / 2 * n);
    for (int x = cx - 1; x <= cx + 1; ++x)
      for (int y = cy - 1; y <= cy + 1; ++y) {
        QDir().mkpath(tiles.filePath(QString("%1/%2").arg(z).arg(x)));
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(230, 236, 220));
        tile.save(tiles.filePath(QString("%1/%2/%3.png").arg(z).arg(x).arg(y)));
      }
  }

  std::unique_ptr<MapDlg> OpenMap(RequestLog* log = nullptr, std::uint16_t language = kLangEnglish) {
    auto map = std::make_unique<MapDlg>(nullptr, qEnvironmentVariable("ROAVIX_BIN_DIR") + "/map/map.html", language);
    if (log) map->Profile()->setUrlRequestInterceptor(log);
    map->resize(480, 360);
    map->show();
    return map;
  }

  static bool Ready(MapDlg& map) { return map.PageLoaded() == 1 && map.InitVal() == "true"; }
  // Ready, and the map has taken the window's size: a resize after the first
  // position would pan the map by a fraction of a pixel.
  static bool ReadyAtSize(MapDlg& map) {
    return Ready(map) && Eval(map, "_map.getSize().x === innerWidth && _map.getSize().y === innerHeight && "
                                   "innerWidth === 480 && innerHeight === 360").toBool();
  }

  QTemporaryDir tiles;
};
