/*
 * Asks the subclass whether the network is there, picks the script to match, and hands it to the
 * subclass's RunScript.
 */
#include "recordings/map/map_page_base.h"

#include "recordings/map/map_texts.h"

int MapPageBase::SendDrivePath(const QString& routeText, const QString& markerText) {
  if (!IsOnline()) {
    RunScript(kShowNoticeScript);
    return 0;
  }
  // RunScript gives 0 for success, so the answer is turned round.
  return RunScript(DrivePathScript(routeText, markerText)) == 0 ? 1 : 0;
}

int MapPageBase::SendMoveTo(const GpsSample& sample) {
  if (!IsOnline()) {
    RunScript(kShowNoticeScript);
    return 0;
  }
  RunScript(MoveToScript(sample));  // tried: a page still loading drops it
  return 1;
}
