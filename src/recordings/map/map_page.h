#pragma once
// What the main view asks of the map page. MapDlg is the real page in the
// embedded browser; ScriptedMapPage is its twin for tests. Results follow the
// program's conventions (1 done, 0 not done, -1 not ready).
#include <QString>
#include <functional>

struct GpsSample;

class IMapPage {
 public:
  virtual ~IMapPage() = default;

  // 1 when the page reports its map created, online or not (the map and
  // its library are files of the program); otherwise -1, and a page that
  // finished loading without its map is loaded again.
  virtual int CheckPageReady() = 0;

  // Runs "javascript:AddDrivePath(route, marker);" and gives 1, or 0 when the
  // page could not run it. Offline the route is drawn all the same, with a
  // one-line notice over the map in place of the tiles.
  virtual int SendDrivePath(const QString& routeText, const QString& markerText) = 0;

  // Runs "javascript:MoveTo(lat, lng);" for the sample's position and gives 1
  // (tried: a page still loading drops it); offline with the one-line
  // notice. The sample carries whole degrees, micro-degrees and the
  // hemispheres (the sign of 0.5 degrees west lives only in the hemisphere).
  virtual int SendMoveTo(const GpsSample& sample) = 0;

  // Runs a text beginning "javascript:" in the page: 0 when run, 1 when the
  // page is not loaded (the text is dropped).
  virtual int RunScript(const QString& script) = 0;

  // Sample count of the open recording's track; a marker click is ignored
  // while it is 0.
  virtual void SetTrackLength(int sampleCount) = 0;
  virtual int TrackLength() const = 0;

  // Called with the sample index (the second) of a click on the route, one
  // within the track; none while the track length is 0.
  virtual void SetRouteSeekHandler(std::function<void(int second)> handler) = 0;
};
