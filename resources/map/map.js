// The map page: a Leaflet map with the drive's route, its start marker and the
// current-position marker. The program drives it through the functions below;
// the page reports its ready state and marker clicks over the web channel.
// mapSettings (tile address, attribution) is set by the program before the
// page's own scripts run.

var _map = null;
var _init = false;
var _drivePathCoordinates = [];
var _driveMakerJSON = [];
var _drivePath = null;
var _markersArray = [];
var _currentPosMarker = null;
var _moveto_icon = "current-position.svg";
var _path_icon = "leaflet/images/marker-icon.png";
var _tiles = null;    // the tile layer
var _program = null;  // the program's side of the web channel, once connected
var _placed = false;   // the view has been put on the route or the position
var _userMovedAt = -Infinity;  // when the user last panned or zoomed (ms)
var _followPauseMs = 10000;     // the map leaves the view alone this long after
var _routeMargin = 24;          // pixels kept free around a fitted route
var _pinHeight = 41;            // the start marker's picture above its point
var _routeBounds = null;        // the fitted route's bounds, while the fit holds
var _fittedAt = -Infinity;      // when the route was last fitted (ms)
var _offline = false;           // the program reports the computer offline
var _tilesFailed = false;       // the last tile asked for did not load

// The route arrives as "new google.maps.LatLng(lat, lng)" items: this is that
// point type, over Leaflet's.
var google = { maps: {} };
google.maps.LatLng = function (lat, lng) {
  this._lat = Number(lat);
  this._lng = Number(lng);
};
google.maps.LatLng.prototype.lat = function () { return this._lat; };
google.maps.LatLng.prototype.lng = function () { return this._lng; };
google.maps.LatLng.prototype.toLeaflet = function () { return L.latLng(this._lat, this._lng); };

function noError() { return true; }
window.onerror = noError;

function settingsValue(name, fallback) {
  var s = window.mapSettings;
  return s && typeof s[name] === "string" ? s[name] : fallback;
}

// The program tells its loads apart by this number, so that a report of a
// page being replaced is not taken for one of its successor.
function loadGeneration() {
  var s = window.mapSettings;
  return s && typeof s.generation === "number" ? s.generation : 0;
}

function setInitVal(value) {
  var input = document.getElementById("InitVal");
  if (input) input.value = value;
  if (_program) _program.setInitVal(value, loadGeneration());
}

function connectProgram() {
  if (typeof QWebChannel === "undefined" || typeof qt === "undefined" || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    _program = channel.objects.mapPage || null;
    var input = document.getElementById("InitVal");
    if (_program && input) _program.setInitVal(input.value, loadGeneration());
  });
}

// The map library is one of the program's own files; the page loads it with
// itself, and this loads it again should it be missing.
function loadScript() {
  if (typeof L !== "undefined") {
    initialize();
    return;
  }
  var script = document.createElement("script");
  script.type = "text/javascript";
  script.src = "leaflet/leaflet.js";
  script.onload = initialize;
  document.body.appendChild(script);
}

function initialize() {
  if (_init || typeof L === "undefined") return;
  _map = L.map("map_canvas", { center: [0, 0], zoom: 14, attributionControl: true, zoomControl: true });
  _map.attributionControl.setPrefix(false);
  var tiles = L.tileLayer(settingsValue("tileUrl", "https://tile.openstreetmap.org/{z}/{x}/{y}.png"), {
    maxZoom: 19,
    attribution: settingsValue("attribution", "\u00a9 OpenStreetMap contributors")
  });
  tiles.on("tileerror", function () { ShowTileNotice(true); });
  tiles.on("tileload", function () { ShowTileNotice(false); });
  tiles.addTo(_map);
  _tiles = tiles;
  watchUser();
  _map.on("resize", refitRoute);
  if (typeof ResizeObserver !== "undefined") new ResizeObserver(syncSize).observe(_map.getContainer());
  _init = true;
  setInitVal("true");
}

// A pan or zoom by the user (drag, wheel, the zoom buttons, keys, a touch)
// holds the following of the position back for a while.
function watchUser() {
  var container = _map.getContainer();
  var mark = function () { _userMovedAt = Date.now(); };
  ["mousedown", "wheel", "touchstart", "dblclick", "keydown"].forEach(function (name) {
    container.addEventListener(name, mark, true);
  });
}

// Leaflet keeps the page's size from its last look; a page laid out while
// hidden (the panel being built) tells it nothing. This looks again, and a
// new size fires the map's "resize".
function syncSize() {
  if (!_map) return;
  var container = _map.getContainer(), size = _map.getSize();
  // Only on a change: a look resets the view's exact centre to its pixel.
  if (container.clientWidth !== size.x || container.clientHeight !== size.y) _map.invalidateSize({ animate: false });
}

function userMovedLately() { return Date.now() - _userMovedAt < _followPauseMs; }

// One line over the map when tiles fail or the computer is offline: the
// route and marker stay drawn on the plain background beneath.
function ShowTileNotice(failed) {
  _tilesFailed = failed;
  updateTileNotice();
}

// The program tells the page the computer's network state. Back online, the
// tiles that failed are asked for again.
function ShowOffline(offline) {
  var was = _offline;
  _offline = offline === true;
  if (was && !_offline) {
    _tilesFailed = false;
    if (_tiles) _tiles.redraw();
  }
  updateTileNotice();
}

function updateTileNotice() {
  var line = document.getElementById("tile_notice");
  if (!line) return;
  var text = "";
  if (_offline)
    text = settingsValue("offlineNotice", "No network connection: the route is shown without map tiles.");
  else if (_tilesFailed)
    text = settingsValue("tileNotice", "Map tiles could not be loaded; the route is shown without them.");
  if (line.textContent !== text) line.textContent = text;
  var display = text ? "block" : "none";
  if (line.style.display !== display) line.style.display = display;
}

// Whether a point lies in the middle two thirds of the view, both ways.
function inMiddle(point) {
  var size = _map.getSize();
  var p = _map.latLngToContainerPoint(point);
  return p.x >= size.x / 6 && p.x <= size.x * 5 / 6 && p.y >= size.y / 6 && p.y <= size.y * 5 / 6;
}

function routeInView() {
  var route = _drivePath ? _drivePath.getBounds() : null;
  return !!route && route.isValid() && _map.getBounds().contains(route);
}

function reinitialize() { loadScript(); }

function movetoIcon() { return L.icon({ iconUrl: _moveto_icon, iconSize: [22, 22], iconAnchor: [11, 11] }); }

function pathIcon() {
  return L.icon({ iconUrl: _path_icon, shadowUrl: "leaflet/images/marker-shadow.png", iconSize: [25, 41],
                  iconAnchor: [12, 41], shadowSize: [41, 41] });
}

// Pans of fewer pixels than this jump; longer ones are animated as Leaflet
// does by default. An animation of a few pixels would show the same few
// positions, each at the cost of a redrawn page.
var _animatedPanPixels = 16;

// Called once a second while playing. The map pans back to the position only
// when it leaves the middle two thirds of the view, not while the user has
// lately moved the map himself, and not while the whole route is in view (the
// position is on it, and a pan would push the rest of the route out); the
// marker is made once and moved only when the position lands on another
// pixel, so a car standing or crawling leaves the page nothing to draw again
// (a pan to where the map already is moves nothing either).
function MoveTo(newlat, newlng) {
  if (!_init) return;
  ShowNotice(false);
  syncSize();
  var point = L.latLng(Number(newlat), Number(newlng));
  if (!_placed) {
    _map.setView(point, _map.getZoom(), { animate: false });
    _placed = true;
  } else if (!inMiddle(point) && !userMovedLately() && !routeInView()) {
    var shift = _map.latLngToLayerPoint(point).distanceTo(_map.latLngToLayerPoint(_map.getCenter()));
    _map.panTo(point, shift < _animatedPanPixels ? { animate: false } : undefined);
  }
  if (!_currentPosMarker) {
    _currentPosMarker = L.marker(point, { icon: movetoIcon(), title: "Current", zIndexOffset: 1000 }).addTo(_map);
    return;
  }
  var from = _map.latLngToLayerPoint(_currentPosMarker.getLatLng()).round();
  if (!from.equals(_map.latLngToLayerPoint(point).round())) _currentPosMarker.setLatLng(point);
}

function AddDrivePath(p, m) {
  if (!_init) reinitialize();
  if (_init) {
    _drivePathCoordinates = Array.isArray(p) ? p : [];
    _driveMakerJSON = Array.isArray(m) ? m : [];
    ForgetRouteSpeeds();  // they belong to the route before
    DoneDrivePath();
  }
}

function toLeafletPoint(p) {
  try {
    return p && typeof p.toLeaflet === "function" ? p.toLeaflet() : L.latLng(p);
  } catch (e) {
    return null;
  }
}

function markerClicked(item, event) {
  var idx = document.getElementById("UpdatePosition_IDX");
  var lat = document.getElementById("UpdatePosition_LAT");
  var lng = document.getElementById("UpdatePosition_LNG");
  if (!idx || !lat || !lng) return;
  idx.value = String(item.desc);
  lat.value = String(event.latlng.lat);
  lng.value = String(event.latlng.lng);
  if (_program) _program.markerClicked(idx.value, lat.value, lng.value);
}

// Puts the whole route in view with a margin. Samples without a fix arrive as
// 0, 0 and are left out, so that they do not pull the view out to the world.
function fitRoute(points) {
  var bounds = L.latLngBounds([]);
  for (var i = 0; i < points.length; ++i)
    if (points[i]) bounds.extend(points[i]);
  _routeBounds = bounds.isValid() ? bounds : null;
  if (!_routeBounds) return;
  fitBounds();
  _placed = true;
}

function fitBounds() {
  syncSize();
  // The start marker's pin stands above its point: room for it at the top.
  _map.fitBounds(_routeBounds, { paddingTopLeft: [_routeMargin, _routeMargin + _pinHeight],
                                 paddingBottomRight: [_routeMargin, _routeMargin], maxZoom: 17, animate: false });
  _fittedAt = Date.now();
}

// The route may be fitted before the page has its final size (the panel is
// still being laid out): a change of size fits it again, until the user
// moves the map himself.
function refitRoute() {
  if (!_routeBounds) return;
  if (_userMovedAt >= _fittedAt) {
    _routeBounds = null;
    return;
  }
  fitBounds();
}

// The route's points by sample index; null for a sample at 0, 0 (no fix).
function routePoints() {
  var points = [];
  for (var k = 0; k < _drivePathCoordinates.length; ++k) {
    var p = toLeafletPoint(_drivePathCoordinates[k]);
    points.push(p && isFinite(p.lat) && isFinite(p.lng) && (p.lat !== 0 || p.lng !== 0) ? p : null);
  }
  return points;
}

// The runs of points between the samples without a fix.
function routeRuns(points) {
  var runs = [], run = [];
  for (var i = 0; i <= points.length; ++i) {
    if (i < points.length && points[i]) {
      run.push(points[i]);
    } else if (run.length) {
      runs.push(run);
      run = [];
    }
  }
  return runs.length === 1 ? runs[0] : runs;
}

function DoneDrivePath() {
  if (_drivePath) _map.removeLayer(_drivePath);
  _drivePath = null;
  for (var i = 0; i < _markersArray.length; ++i) _map.removeLayer(_markersArray[i]);
  _markersArray = [];
  if (_currentPosMarker) _map.removeLayer(_currentPosMarker);
  _currentPosMarker = null;

  var points = routePoints();
  _drivePath = L.polyline(routeRuns(points), { color: "#FF0000", opacity: 0.5, weight: 3, interactive: false })
                   .addTo(_map);
  _placed = false;
  fitRoute(points);
  DrawRouteSpeeds(points);

  for (var j = 0; j < _driveMakerJSON.length; ++j) {
    var item = _driveMakerJSON[j];
    var marker = L.marker([parseFloat(item.lat), parseFloat(item.lng)], { icon: pathIcon(), title: item.title });
    marker.on("click", markerClicked.bind(null, item));
    marker.addTo(_map);
    _markersArray.push(marker);
  }
}

function ShowNotice(show) {
  var notice = document.getElementById("notice");
  if (!notice) return;
  var visibility = (!_init || show) ? "visible" : "hidden";
  if (notice.style.visibility !== visibility) notice.style.visibility = visibility;
}

function ResetDrivePath() { _drivePathCoordinates = []; }

function ReloadPage() { window.location.reload(); }

window.addEventListener("load", function () {
  connectProgram();
  loadScript();
});
