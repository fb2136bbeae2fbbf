#pragma once
// The rules every map page follows whatever runs its scripts: the page hears
// of the network state before a route or a move (offline it shows a one-line
// notice over the map); the track length gates marker and route clicks.
#include "recordings/map/map_page.h"

class MapPageBase : public IMapPage {
 public:
  int SendDrivePath(const QString& routeText, const QString& markerText) override;
  int SendMoveTo(const GpsSample& sample) override;
  void SetTrackLength(int sampleCount) override { trackLength = sampleCount; }
  int TrackLength() const override { return trackLength; }
  void SetRouteSeekHandler(std::function<void(int second)> handler) override { routeSeek = std::move(handler); }

 protected:
  virtual bool IsOnline() const = 0;
  // A click on the route at a sample index, as the page reports it: passed
  // on when the index lies within the track.
  void RouteClicked(int index);
  // A fresh page knows nothing of the network state.
  void ForgetOfflineShown() { offlineShown = false; }

  int trackLength = 0;

 private:
  void TellNetworkState();

  bool offlineShown = false;  // the page was told the computer is offline
  std::function<void(int)> routeSeek;
};
