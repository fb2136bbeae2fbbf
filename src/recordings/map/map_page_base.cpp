#include "recordings/map/map_page_base.h"

#include "recordings/map/map_texts.h"

void MapPageBase::TellNetworkState() {
  const bool offline = !IsOnline();
  if (offline == offlineShown) return;
  // A page that is not loaded hears of it with the next text.
  if (RunScript(offline ? kShowOfflineScript : kHideOfflineScript) == 0) offlineShown = offline;
}

int MapPageBase::SendDrivePath(const QString& routeText, const QString& markerText) {
  TellNetworkState();
  return RunScript(DrivePathScript(routeText, markerText)) == 0 ? 1 : 0;
}

int MapPageBase::SendMoveTo(const GpsSample& sample) {
  TellNetworkState();
  RunScript(MoveToScript(sample));  // tried: a page still loading drops it
  return 1;
}

void MapPageBase::RouteClicked(int index) {
  if (trackLength <= 0 || index < 0 || index >= trackLength || !routeSeek) return;
  routeSeek(index);
}
