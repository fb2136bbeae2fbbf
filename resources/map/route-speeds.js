// The route coloured by speed on a fixed scale (green when slow, red from
// 120 km/h on), its legend in the chosen unit, and the route's hover tip
// (time and speed of the nearest sample) and click (a seek to that second).
// The program sends each sample's speed in km/h and its time text once the
// route is drawn; every value is checked here before it is used.

var _routePoints = [];   // Leaflet points by sample index, null without a fix
var _routeSpeeds = [];   // km/h by sample index, -1 when unknown
var _routeTimes = [];    // the time text of each sample
var _speedUnit = "kmh";  // "kmh" or "mph"
var _speedPaths = null;  // the coloured pieces of the route
var _routeHit = null;    // a wide line over the route that takes the pointer
var _routeTip = null;    // the hover tip's element
var _speedLegend = null; // the legend control
var _projected = null;   // the route's pixel positions at _projectedZoom
var _projectedZoom = null;

var _speedScaleTop = 120;  // km/h at the red end of the scale
var _speedStep = 10;       // km/h of one colour band
var _hitPixels = 16;       // width of the line that takes the pointer
var _kmhPerMph = 1.609344;

// The colour of a speed: a hue from green (0 km/h) to red (the top), one
// band every 10 km/h; grey when the speed is unknown.
function speedBand(kmh) {
  if (!(kmh >= 0)) return -1;
  return Math.min(Math.floor(kmh / _speedStep), _speedScaleTop / _speedStep);
}

function bandColour(band) {
  if (band < 0) return "#808080";
  var hue = Math.round(120 * (1 - band / (_speedScaleTop / _speedStep)));
  return "hsl(" + hue + ", 90%, 40%)";
}

function unitLabel() {
  return _speedUnit === "mph" ? settingsValue("unitMph", "mph") : settingsValue("unitKmh", "km/h");
}

function inUnit(kmh) { return _speedUnit === "mph" ? kmh / _kmhPerMph : kmh; }

function speedText(kmh) { return kmh >= 0 ? Math.round(inUnit(kmh)) + " " + unitLabel() : ""; }

// speeds: km/h of every sample (a negative or missing value is unknown);
// times: the time text of every sample.
function SetRouteSpeeds(speeds, times) {
  if (!_init) return;
  _routeSpeeds = [];
  _routeTimes = [];
  var n = Array.isArray(speeds) ? speeds.length : 0;
  for (var i = 0; i < n; ++i) {
    var v = speeds[i];
    _routeSpeeds.push(typeof v === "number" && isFinite(v) && v >= 0 ? v : -1);
    _routeTimes.push(Array.isArray(times) && typeof times[i] === "string" ? times[i] : "");
  }
  DrawRouteSpeeds(_routePoints);
}

// "kmh" or "mph": the legend and the hover tip follow.
function SetSpeedUnit(unit) {
  _speedUnit = unit === "mph" ? "mph" : "kmh";
  updateLegend();
}

// Whether any sample's speed is known: a route without one stays plain.
function hasSpeeds() {
  return _routeSpeeds.some(function (v) { return v >= 0; });
}

function ForgetRouteSpeeds() {
  _routeSpeeds = [];
  _routeTimes = [];
}

function removeRouteSpeeds() {
  if (_speedPaths) _map.removeLayer(_speedPaths);
  _speedPaths = null;
  if (_routeHit) _map.removeLayer(_routeHit);
  _routeHit = null;
  _projected = null;
}

// Draws the route's coloured pieces (when the speeds are known) and the line
// that takes the pointer. Consecutive pieces of one band are one line.
function DrawRouteSpeeds(points) {
  removeRouteSpeeds();
  _routePoints = points || [];
  var coloured = hasSpeeds();
  if (_drivePath)
    _drivePath.setStyle(coloured ? { color: "#202020", opacity: 0.45, weight: 7 }
                                 : { color: "#FF0000", opacity: 0.5, weight: 3 });
  if (coloured) {
    var pieces = [], piece = null;
    for (var i = 1; i < _routePoints.length; ++i) {
      var a = _routePoints[i - 1], b = _routePoints[i];
      if (!a || !b) {
        piece = null;
        continue;
      }
      var band = speedBand(segmentSpeed(i));
      if (piece && band === piece.band) {
        piece.points.push(b);
      } else {
        piece = { band: band, points: [a, b] };
        pieces.push(piece);
      }
    }
    _speedPaths = L.layerGroup();
    pieces.forEach(function (p) {
      _speedPaths.addLayer(L.polyline(p.points, { color: bandColour(p.band), opacity: 0.95, weight: 4,
                                                  interactive: false, lineCap: "butt" }));
    });
    _speedPaths.addTo(_map);
  }
  updateLegend();
  drawRouteHit();
}

// A piece takes the speed of its two ends (one, when the other is unknown).
function segmentSpeed(i) {
  var a = i - 1 < _routeSpeeds.length ? _routeSpeeds[i - 1] : -1;
  var b = i < _routeSpeeds.length ? _routeSpeeds[i] : -1;
  if (a < 0) return b;
  if (b < 0) return a;
  return (a + b) / 2;
}

function drawRouteHit() {
  if (!_drivePath) return;
  _routeHit = L.polyline(_drivePath.getLatLngs(), { color: "#000000", opacity: 0, weight: _hitPixels,
                                                    bubblingMouseEvents: false });
  _routeTip = document.createElement("div");
  _routeTip.className = "route_tip";
  _routeHit.bindTooltip(_routeTip, { sticky: true, direction: "top", offset: [0, -10] });
  _routeHit.on("mousemove", function (e) { showRouteTip(nearestSample(e.latlng)); });
  _routeHit.on("click", function (e) { routeClicked(nearestSample(e.latlng)); });
  _routeHit.addTo(_map);
}

// The index of the sample nearest to a point, in pixels at the map's zoom;
// -1 when the route has no position.
function nearestSample(latlng) {
  var zoom = _map.getZoom();
  if (!_projected || _projectedZoom !== zoom) {
    _projected = _routePoints.map(function (p) { return p ? _map.project(p, zoom) : null; });
    _projectedZoom = zoom;
  }
  var at = _map.project(latlng, zoom), best = -1, bestDistance = Infinity;
  for (var i = 0; i < _projected.length; ++i) {
    if (!_projected[i]) continue;
    var d = _projected[i].distanceTo(at);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

function showRouteTip(index) {
  if (!_routeTip || index < 0) return;
  var time = index < _routeTimes.length ? _routeTimes[index] : "";
  var speed = index < _routeSpeeds.length ? speedText(_routeSpeeds[index]) : "";
  var lines = [time, speed].filter(function (t) { return t; });
  var text = lines.join("\n");
  if (_routeTip.textContent !== text) _routeTip.textContent = text;
  var tip = _routeHit && _routeHit.getTooltip();
  if (tip) tip.update();
}

function routeClicked(index) {
  if (index >= 0 && _program) _program.routeClicked(index);
}

// The legend: the colour scale with speeds in the chosen unit, at the
// bottom left while the route has a known speed.
function updateLegend() {
  if (!_map) return;
  var show = hasSpeeds();
  if (!show) {
    if (_speedLegend) _map.removeControl(_speedLegend);
    _speedLegend = null;
    return;
  }
  if (!_speedLegend) {
    _speedLegend = L.control({ position: "bottomleft" });
    _speedLegend.onAdd = function () {
      var box = L.DomUtil.create("div", "speed_legend");
      box.id = "speed_legend";
      L.DomEvent.disableClickPropagation(box);
      return box;
    };
    _speedLegend.addTo(_map);
  }
  fillLegend(_speedLegend.getContainer());
}

function fillLegend(box) {
  while (box.firstChild) box.removeChild(box.firstChild);
  var bands = _speedScaleTop / _speedStep, stops = [];
  for (var b = 0; b <= bands; ++b) stops.push(bandColour(b) + " " + Math.round(100 * b / bands) + "%");
  var bar = L.DomUtil.create("div", "speed_legend_bar", box);
  bar.style.background = "linear-gradient(to right, " + stops.join(", ") + ")";
  var ticks = L.DomUtil.create("div", "speed_legend_ticks", box);
  var values = _speedUnit === "mph" ? [0, 20, 40, 60, 75] : [0, 30, 60, 90, 120];
  for (var i = 0; i < values.length; ++i) {
    var kmh = _speedUnit === "mph" ? values[i] * _kmhPerMph : values[i];
    var tick = L.DomUtil.create("span", "speed_legend_tick", ticks);
    tick.style.left = Math.min(100, 100 * kmh / _speedScaleTop) + "%";
    tick.textContent = String(values[i]);
  }
  var unit = L.DomUtil.create("div", "speed_legend_unit", box);
  unit.textContent = unitLabel();
}
