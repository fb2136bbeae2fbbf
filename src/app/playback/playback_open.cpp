// Opening a recording of the list: checks, the repair offer, the track and
// the map texts, then the player.
#include <QScopeGuard>
#include <sys/stat.h>
#include <vector>

#include "app/playback/player.h"
#include "app/playback/playback_controller.h"
#include "app/playback/playback_host.h"
#include "app/playback/transport_view.h"
#include "platform/dialogs.h"
#include "platform/native_path.h"
#include "recordings/data_dir.h"
#include "recordings/map/map_page.h"
#include "recordings/map/map_texts.h"
#include "recordings/recording_file.h"
#include "recordings/recording_list.h"
#include "recordings/repair/repair.h"
#include "skin/local_strings.h"

namespace {

// Shorter paths are never handed to the player.
constexpr int kShortestPlayablePath = 10;

}  // namespace

QString PlaybackController::RepairQuestion(const QString& path) const {
  return LoadLocalString(kStringRepairQuestion, language) + "\n( " + DisplayPath(path) + " )";
}

int PlaybackController::OpenRecording(int row) {
  if (row < 0 || row >= list.RowCount()) return 0;
  const QString key = list.RowKey(row);
  if (key.isEmpty()) {
    view.LeaveFullScreen();
    Tell(kStringCannotPlay);
    return 0;
  }

  // The trip playing goes on when the row is one of its recordings. The
  // viewer still plays that trip: the map keeps the trip's route and the
  // speed its last reading until the new recording's first second.
  keepShown = player.IsOpen() && trip.IndexOf(key) >= 0;
  const bool routeOnMap = keepShown && TripRouteOnMap();
  const auto closedUnlessOpened = qScopeGuard([this] { ShowNothingOpen(); });
  TripPlan kept = std::move(trip);
  StopPlayback();
  view.FocusView();
  currentKey.clear();
  catalogue.SetRememberedKey({});
  SetSpeedStep(kNormalRateStep, false);
  CloseRecording(false);
  player.ResetSlots();
  // The row being opened is the one highlighted before any message about it
  // (the list may have come here on its own, at the end of the last one).
  SelectPlayingRow(row);

  const QString path = catalogue.GetRecordingPath(key);
  QString fullPath;
  {
    RecordingFile file;
    if (!file.Open(path)) {
      ShowNothingOpen();
      view.LeaveFullScreen();
      Tell(file.Held() ? kStringInUse : kStringCannotOpen);
      return 0;
    }
    fullPath = AbsoluteCleanPath(path);
  }

  currentEntry = catalogue.LoadTrack(key);
  const int frames = catalogue.GetVideoFrameCount(key);
  // A recording of the trip playing keeps the trip's range (a slider being
  // let go would otherwise be clamped to this one's).
  if (frames > 0) {
    if (kept.IndexOf(key) < 0) SetProgressRange(frames);
  } else {
    ShowNothingOpen();
    if (!OfferRepair(key, fullPath)) return 0;
  }

  LoadSamples(key);

  bool opened = false;
  if (fullPath.size() >= kShortestPlayablePath) {
    const int slash = fullPath.lastIndexOf('/');
    // The name's own bytes, as the folder listing gave them.
    opened = player.Open(fullPath.left(slash + 1), NativePath(fullPath.mid(slash + 1)));
    if (opened) player.SetShowOnPrimary(true);
  }
  if (!opened) {
    ShowNothingOpen();
    view.LeaveFullScreen();
    Tell(kStringCannotPlay);
    return 0;
  }

  currentIndex = row;
  SelectPlayingRow(row);
  pausedFlag = 0;
  player.SetVolume(volume);
  endSeen = 0;
  currentKey = key;
  host.StartTickTimer(kTickPeriodMs);
  host.KeepAwake(true);
  view.ShowPlay(false);
  keepShown = false;
  TakeTrip(row, std::move(kept), routeOnMap);
  ShowPlayTime(0);
  list.Repaint();
  return 1;
}

void PlaybackController::ShowNothingOpen() {
  if (!keepShown) return;
  keepShown = false;
  map.RunScript(kShowNoticeScript);
  ShowSpeed(-1);
}

bool PlaybackController::OfferRepair(const QString& key, const QString& path) {
  view.LeaveFullScreen();
  currentIndex = -1;
  list.Repaint();
  view.FocusView();
  if (!catalogue.RepairOffered) {
    Tell(kStringCannotPlay);
    return false;
  }
  // An unfinished recording: the question is the one message, and it names
  // the file.
  if (AppDialogs().MessageBox(RepairQuestion(path), MessageButtons::YesNo) != IDYES) return false;

  // A card that cannot be written to keeps its recording as it is; the
  // repaired one may go to another folder.
  if (const QString unwritable = host.FolderUnwritable(path.left(path.lastIndexOf('/') + 1)); !unwritable.isEmpty()) {
    SaveRepairedCopy(path, unwritable);
    return false;
  }
  if (!HasRoomToRepair(path, path)) return false;
  const RepairAnswer answer = host.RunRepairDialog(path, {}, language);
  if (!answer.done) {
    TellWhy(kStringRepairFailed, answer.reason);
    return false;
  }
  Tell(kStringRepairDone);
  currentEntry = catalogue.LoadTrack(key);
  const int frames = catalogue.GetVideoFrameCount(key);
  if (frames <= 0) {
    Tell(kStringCannotPlay);
    return false;
  }
  SetProgressRange(frames);
  return true;
}

bool PlaybackController::HasRoomToRepair(const QString& recording, const QString& target) {
  if (const auto freeBytes = host.FreeSpace(target)) {
    struct stat st;
    const std::uint64_t size =
        ::stat(NativePath(recording).constData(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
    if (!RepairHasRoom(*freeBytes, size)) {
      Tell(kStringNoRoomToRepair);
      return false;
    }
  }
  return true;
}

void PlaybackController::TellWhy(int stringNumber, const QString& reason) {
  const QString text = LoadLocalString(stringNumber, language);
  AppDialogs().MessageBox(reason.isEmpty() ? text : text + "\n" + reason);
}

void PlaybackController::SaveRepairedCopy(const QString& path, const QString& reason) {
  const QString offer = LoadLocalString(kStringRepairFailed, language) + "\n" + reason + "\n\n" +
                        LoadLocalString(kStringSaveRepairedElsewhere, language);
  if (AppDialogs().MessageBox(offer, MessageButtons::YesNo) != IDYES) return;
  const QString folder = AppDialogs().BrowseFolder(LoadLocalString(kStringRepairedCopyFolder, language));
  if (folder.isEmpty()) return;
  const QString destination = AbsoluteCleanPath(folder + '/' + RecordingFileName(path));
  if (!HasRoomToRepair(path, destination)) return;
  const RepairAnswer answer = host.RunRepairDialog(path, destination, language);
  if (!answer.done) {
    TellWhy(kStringRepairFailed, answer.reason);
    return;
  }
  // The copy joins the list; the recording on the card stays as it was.
  TellWhy(kStringRepairDone, "( " + DisplayPath(destination) + " )");
  catalogue.AddFile(destination, list);
}

void PlaybackController::LoadSamples(const QString& key) {
  sampleCount = 0;
  samples = nullptr;
  lastSecond = -1;
  int count = 0;
  samples = catalogue.GetTrack(key, &count);
  if (samples && count > 0) {
    sampleCount = count;
    const std::vector<GpsSample> track(samples, samples + count);
    routeText = ::RouteText(track);
    markerText = ::MarkerText(track);
    routeSpeedsScript = RouteSpeedsScriptOf(samples, count);
    map.SetTrackLength(count);
    mapState = map.CheckPageReady() == 1 ? 1 : -1;
  } else {
    samples = nullptr;
    routeText.clear();
    markerText.clear();
    routeSpeedsScript.clear();
    // No track: a marker click has nothing to seek to.
    map.SetTrackLength(0);
    mapState = 0;
    map.RunScript(kShowNoticeScript);
  }
}

QString PlaybackController::RouteSpeedsScriptOf(const GpsSample* track, int count) const {
  RouteSpeeds speeds;
  AddRouteSpeeds(track, count, currentEntry, 0, speeds);
  return RouteSpeedsScript(speeds.speeds, speeds.times);
}

void PlaybackController::AddRouteSpeeds(const GpsSample* track, int count, const RecordingEntry* entry,
                                        std::int64_t startUs, RouteSpeeds& out) const {
  // The route's hover tip: the time (in the recording, or on the trip's time
  // line from startUs) and the clock of each second, and its speed when the
  // sample is a fix.
  for (int k = 0; k < count; ++k) {
    out.speeds.push_back(track[k].ValidPosition() ? KnotsIn(SpeedUnit::Kmh, track[k].speedKnots) : -1.0);
    const RecordingClock clock = RecordingClockAt(k, track, count, entry, clockOffset);
    QString time = DurationText(startUs + std::int64_t(k) * 1000000);
    if (clock.valid) time += QStringLiteral("  ") + ClockText(clock.time);
    out.times << time;
  }
}

void PlaybackController::SelectPlayingRow(int row) {
  // The search resumes at r + 1, so clearing row r does not disturb it.
  if (list.SelectionMark() >= 0)
    for (int r = list.NextSelectedRow(0); r >= 0; r = list.NextSelectedRow(r + 1)) list.SetRowSelected(r, false);
  list.SetRowSelected(row, true);
  list.SetSelectionMark(row);
  list.EnsureRowVisible(row);
}
