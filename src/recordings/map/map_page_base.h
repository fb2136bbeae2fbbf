#pragma once
// The rules every map page follows whatever runs its scripts: offline, the
// notice is shown in place of a move or a route; the track length gates
// marker clicks.
#include "recordings/map/map_page.h"

class MapPageBase : public IMapPage {
 public:
  int SendDrivePath(const QString& routeText, const QString& markerText) override;
  int SendMoveTo(const GpsSample& sample) override;
  void SetTrackLength(int sampleCount) override { trackLength = sampleCount; }
  int TrackLength() const override { return trackLength; }

 protected:
  virtual bool IsOnline() const = 0;

  int trackLength = 0;
};
