#pragma once
// The browser area of the map panel: the map page (a resource of the program)
// in Qt WebEngine. The program runs short "javascript:" texts in the page; the
// page tells the program that its map exists and that a route marker was
// clicked over a web channel.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>
#include <cstdint>

#include "platform/window_message.h"
#include "recordings/map/map_page_base.h"
#include "skin/local_strings.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebChannel;
class MapPageBridge;

// Call in main() before the QApplication is made: Qt WebEngine shares the
// application's OpenGL contexts, and Chromium cannot start its sandbox as
// root (containers), so there it runs without one.
void PrepareMapBrowser();

class MapDlg : public QWebEngineView, public MapPageBase {
  Q_OBJECT
 public:
  // pageFile: the page's file; empty for map/map.html beside the program.
  // The page's own texts (notices, speed units) are in `language`.
  explicit MapDlg(QWidget* parent = nullptr, const QString& pageFile = QString(),
                  std::uint16_t language = kLangEnglish);
  ~MapDlg() override;

  // The main view and the handle of its position slider: a click on a route
  // marker is posted to the owner as that slider's end-of-drag notification
  // (WM_HSCROLL, code 8, the marker's index as the position).
  void SetOwner(WindowHandle ownerWindow, WindowHandle positionSlider);
  // Closed by Alt+F4 inside the map.
  QPointer<QWidget> mainWindow;

  int CheckPageReady() override;
  int RunScript(const QString& script) override;

  // 1 once the page has finished loading, 0 from the start of a reload.
  int PageLoaded() const { return pageLoaded; }
  // How many times the page was loaded.
  int PageLoads() const { return loadGeneration; }
  // The page's InitVal as last reported: "true" once the map exists.
  QString InitVal() const { return initVal; }
  // Loads the page afresh (its tile address is read again).
  void LoadMapPage();

  QWebEngineProfile* Profile() const { return profile; }
  QUrl PageUrl() const { return pageUrl; }

 signals:
  // The page reported a new InitVal.
  void initValChanged(const QString& value);
  // A marker click was forwarded to the owner (for tests and the log).
  void markerSeek(int index);
  // The page reported a click on the route at a sample index.
  void routeClicked(int index);

 protected:
  bool IsOnline() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class MapPageBridge;
  void OnInitVal(const QString& value);
  void OnMarkerClicked(const QString& idx, const QString& lat, const QString& lng);
  void OnRouteClicked(int index);
  void OnLoadStarted();
  void OnLoadFinished(bool ok);
  void WatchFocusProxy();
  bool HandleKey(QEvent* event);

  QUrl pageUrl;
  std::uint16_t language;
  QWebEngineProfile* profile = nullptr;
  QWebEnginePage* mapPage = nullptr;
  QWebChannel* channel = nullptr;
  MapPageBridge* bridge = nullptr;
  WindowHandle owner = 0;
  WindowHandle slider = 0;
  int pageLoaded = 0;
  int loadGeneration = 0;   // counts the page's loads
  QString initVal = QStringLiteral("false");
  bool tilesLocal = false;  // the page's tiles are files on this computer
  QPointer<QWidget> watchedProxy;
};
