#include "recordings/map/map_dlg.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "platform/dialog_keys.h"
#include "platform/message_ids.h"
#include "platform/network_state.h"
#include "platform/program_files.h"
#include "platform/regular_file.h"
#include "recordings/map/map_tiles.h"
#include "skin/local_strings.h"

namespace {

constexpr int kEndScroll = 8;  // scroll code of a finished slider drag
// The page's own texts.
constexpr int kStringOfflineNotice = 300;
constexpr int kStringTileNotice = 301;
constexpr int kStringUnitKmh = 302;
constexpr int kStringUnitMph = 303;
constexpr qint64 kMapPageLimit = 1024 * 1024;  // the page is a few kilobytes; its scripts are files of their own
const QString kSettingsScriptName = QStringLiteral("roavix-map-settings");

// Only the query and the fragment are ignored: map.html?x=1#a equals map.html, but a file in
// another folder does not.
bool SamePage(const QUrl& a, const QUrl& b) {
  return a.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == b.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

// The page's error reports and dialogs go nowhere: the map panel shows none.
class MapWebPage : public QWebEnginePage {
 public:
  MapWebPage(QWebEngineProfile* profile, QObject* parent, QUrl pageUrl, std::function<void()> onPageNavigation)
      : QWebEnginePage(profile, parent), pageUrl(std::move(pageUrl)), onPageNavigation(std::move(onPageNavigation)) {}

 protected:
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    // Covers navigations that the page starts itself, such as its own reload, so that the ready
    // state falls before the new document runs.
    if (isMainFrame && SamePage(url, pageUrl)) onPageNavigation();
    return true;
  }

 private:
  QUrl pageUrl;
  std::function<void()> onPageNavigation;
};

}  // namespace

// The program's side of the web channel, named "mapPage" in the page.
class MapPageBridge : public QObject {
  Q_OBJECT
 public:
  explicit MapPageBridge(MapDlg* dlg) : QObject(dlg), dlg(dlg) {}
  Q_INVOKABLE void setInitVal(const QString& value, int generation) {
    if (generation == dlg->loadGeneration) dlg->OnInitVal(value);
  }
  Q_INVOKABLE void markerClicked(const QString& idx, const QString& lat, const QString& lng) {
    dlg->OnMarkerClicked(idx, lat, lng);
  }
  Q_INVOKABLE void routeClicked(int index) { dlg->OnRouteClicked(index); }

 private:
  MapDlg* dlg;
};

// Must run before the application object is created, as Qt requires for the shared OpenGL
// contexts. Chromium does not start as root with its sandbox on, hence the variable; a value
// already set is kept.
void PrepareMapBrowser() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

MapDlg::MapDlg(QWidget* parent, const QString& pageFile, std::uint16_t language)
    : QWebEngineView(parent),
      pageUrl(QUrl::fromLocalFile(pageFile.isEmpty() ? BesideProgram(QStringLiteral("map/map.html")) : pageFile)),
      language(language) {
  profile = new QWebEngineProfile(QStringLiteral("RoavixMap"), this);
  profile->setHttpUserAgent(kMapUserAgent);
  mapPage = new MapWebPage(profile, this, pageUrl, [this] { OnLoadStarted(); });
  QWebEngineSettings* s = mapPage->settings();
  // The page is a file: it may show tiles from a folder and from a tile server.
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  bridge = new MapPageBridge(this);
  channel = new QWebChannel(this);
  channel->registerObject(QStringLiteral("mapPage"), bridge);
  mapPage->setWebChannel(channel);
  setPage(mapPage);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  connect(mapPage, &QWebEnginePage::loadStarted, this, [this] { OnLoadStarted(); });
  connect(mapPage, &QWebEnginePage::loadFinished, this, &MapDlg::OnLoadFinished);
  LoadMapPage();
}

MapDlg::~MapDlg() {
  // The page must go before the profile it was made with.
  delete mapPage;
  mapPage = nullptr;
}

void MapDlg::SetOwner(WindowHandle ownerWindow, WindowHandle positionSlider) {
  owner = ownerWindow;
  slider = positionSlider;
}

void MapDlg::LoadMapPage() {
  const QString tiles = TileTemplate();
  tilesLocal = TilesAreLocal(tiles);
  // The settings reach the page as JSON, so that no setting can become script.
  QJsonObject settings;
  settings[QStringLiteral("tileUrl")] = tiles;
  settings[QStringLiteral("attribution")] = kMapAttribution;
  settings[QStringLiteral("generation")] = ++loadGeneration;
  const auto text = [this, &settings](const char* name, int number) {
    const QString value = LoadLocalString(number, language);
    if (!value.isEmpty()) settings[QLatin1String(name)] = value;
  };
  text("offlineNotice", kStringOfflineNotice);
  text("tileNotice", kStringTileNotice);
  text("unitKmh", kStringUnitKmh);
  text("unitMph", kStringUnitMph);
  QWebEngineScript script;
  script.setName(kSettingsScriptName);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QStringLiteral("window.mapSettings = %1;")
                           .arg(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))));
  QWebEngineScriptCollection& scripts = mapPage->scripts();
  for (const QWebEngineScript& old : scripts.find(kSettingsScriptName)) scripts.remove(old);
  scripts.insert(script);
  OnLoadStarted();
  // The page must be a regular file of a page's size: the browser would wait
  // on a named pipe for ever. Otherwise the map stays empty, as without one.
  if (pageUrl.isLocalFile()) {
    RegularFile page = RegularFile::Open(pageUrl.toLocalFile());
    if (!page.CheckSize(kMapPageLimit)) {
      std::fprintf(stderr, "roavix: the map page %s is not shown: %s\n", qPrintable(pageUrl.toLocalFile()),
                   qPrintable(page.Error()));
      return;
    }
  }
  mapPage->load(PageUrl());
}

bool MapDlg::IsOnline() const { return tilesLocal || ComputerOnline(); }

int MapDlg::CheckPageReady() {
  if (pageLoaded == 1 && initVal == QLatin1String("true")) return 1;
  // A page that finished loading without its map is loaded again; one still
  // loading is left to finish (reloading it on every tick could keep a slow
  // page from ever finishing).
  if (pageLoaded == 1) LoadMapPage();
  return -1;
}

// Returns 0 when the script was handed over and 1 when it was refused: "javascript:f()" runs f(),
// a text without the prefix is ignored. The page runs it asynchronously, so 0 does not mean that
// it has finished.
int MapDlg::RunScript(const QString& script) {
  static const QString prefix = QStringLiteral("javascript:");
  if (pageLoaded != 1 || !script.startsWith(prefix, Qt::CaseInsensitive)) return 1;
  mapPage->runJavaScript(script.mid(prefix.size()));
  return 0;
}

void MapDlg::OnInitVal(const QString& value) {
  if (initVal == value) return;
  initVal = value;
  emit initValChanged(value);
}

void MapDlg::OnMarkerClicked(const QString& idx, const QString& lat, const QString& lng) {
  // Without an owner or a track there is no position to seek to. A null string stands for a value
  // the page did not supply.
  if (!owner || trackLength <= 0 || idx.isNull() || lat.isNull() || lng.isNull()) return;
  bool ok = false;
  const int index = idx.trimmed().toInt(&ok);
  if (!ok || index < 0 || index > 0xFFFF) return;  // the position travels in 16 bits
  // The index goes into the high word and the scroll code into the low one: index 5 gives 5 *
  // 65536 + 8 = 327688. The message is posted, so the page's call returns before the owner seeks.
  PostMessage(owner, WM_HSCROLL, (WParam(index) << 16) | kEndScroll, LParam(slider));
  emit markerSeek(index);
}

void MapDlg::OnRouteClicked(int index) {
  if (trackLength <= 0 || index < 0 || index >= trackLength) return;
  RouteClicked(index);
  emit routeClicked(index);
}

void MapDlg::OnLoadStarted() {
  pageLoaded = 0;
  ForgetOfflineShown();
  OnInitVal(QStringLiteral("false"));
  WatchFocusProxy();
}

void MapDlg::OnLoadFinished(bool ok) {
  // A successful load of some other page leaves pageLoaded at 0, so RunScript refuses to run
  // anything in it.
  if (ok && SamePage(mapPage->url(), pageUrl)) pageLoaded = 1;
  WatchFocusProxy();
}

// Input goes to the view's focus proxy and not to the view itself. Qt may create or replace that
// widget around a load, so this runs at each start and finish and sets up a new one just once.
void MapDlg::WatchFocusProxy() {
  QWidget* proxy = focusProxy();
  if (!proxy || proxy == watchedProxy) return;
  watchedProxy = proxy;
  proxy->setAcceptDrops(false);
  proxy->setContextMenuPolicy(Qt::NoContextMenu);
  proxy->installEventFilter(this);
}

bool MapDlg::HandleKey(QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && owner) SendMessage(owner, WM_TOGGLE_PLAY);
    return false;
  }
  // Qt sends ShortcutOverride ahead of the key press. Both are judged alike, but the window is
  // closed only on the press, so one keystroke does not close it twice.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (IsCloseWindowKey(*key)) {
    if (event->type() == QEvent::KeyPress && mainWindow) mainWindow->close();
    return true;
  }
  return IsDialogKey(key->key());
}

bool MapDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedProxy && HandleKey(event)) return true;
  return QWebEngineView::eventFilter(watched, event);
}

#include "map_dlg.moc"
