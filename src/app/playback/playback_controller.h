#pragma once
// Playback in the main view: opening a recording of the list and handing it to
// the player, the transport operations that keep the bar's and the control
// panel's controls in step, and the 500 ms tick that follows the play
// position (progress, GPS second, map marker, speed, captions, the end of a
// recording). Widget-free: it reaches everything through the interfaces it
// is given. UI thread only.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/playback/info_text.h"
#include "app/playback/play_clock.h"
#include "app/playback/trip_plan.h"
#include "recordings/trip_list.h"

class DataDirStruct;
class IMapPage;
class IPlaybackHost;
class IPlayer;
class ITransportView;
class RecordingList;
struct GpsSample;
struct RecordingEntry;

class PlaybackController {
 public:
  static constexpr int kTickPeriodMs = 500;
  static constexpr int kNormalRateStep = 3;
  static constexpr int kMaxRateStep = 6;
  static constexpr int kMaxVolume = 128;
  static constexpr int kInitialVolume = 50;
  // Within a trip the next recording is opened this long before the open
  // one ends (of playing time, at normal speed; a tick is added to it).
  static constexpr std::int64_t kOpenAheadUs = 1000000;
  // The progress slider of a trip: this many steps per second, at most
  // kMaxProgressSteps (a slider's position travels in 16 bits).
  static constexpr int kTripStepsPerSecond = 30;
  static constexpr int kMaxProgressSteps = 65535;
  // After a seek the tick skips one run, then runs even while paused.
  static constexpr int kTickHoldAfterSeek = 3;
  static constexpr int kTickHoldAfterStep = 2;
  // How often a waiting seek by key asks again whether the one under way
  // is done.
  static constexpr int kSeekRetryMs = 30;

  // Strings of the messages.
  static constexpr int kStringCannotPlay = 178;
  static constexpr int kStringRepairQuestion = 210;
  static constexpr int kStringRepairDone = 212;
  static constexpr int kStringCannotOpen = 213;
  static constexpr int kStringRepairFailed = 214;
  static constexpr int kStringInUse = 215;
  static constexpr int kStringNoRoomToRepair = 238;
  static constexpr int kStringSaveRepairedElsewhere = 264;
  static constexpr int kStringRepairedCopyFolder = 265;

  PlaybackController(IPlayer& player, ITransportView& view, IPlaybackHost& host, IMapPage& map,
                     DataDirStruct& catalogue, RecordingList& list, std::uint16_t language);
  ~PlaybackController();
  PlaybackController(const PlaybackController&) = delete;
  PlaybackController& operator=(const PlaybackController&) = delete;

  // 1 when the row's recording plays; every failure has told the user why.
  int OpenRecording(int row);
  void CloseRecording(bool showPlay);
  void Play();
  void Pause();
  void TogglePlay();
  void StopPlayback();
  void StepFrame();
  void PlayPrevious();
  void PlayNext();
  // Rate sliders and labels; when applying, the player's speed (at once while
  // playing, when play resumes while paused; nothing open: back to 1x).
  void SetSpeedStep(int step, bool apply);
  // End of a drag of a progress slider: position within its range.
  void Seek(int position);
  // End of a drag of a volume slider: 0..128 (the sound is on again).
  void SetVolume(int position);

  // The keyboard's transport. Seeks by key while one is under way add up to
  // one seek to the sum; the last second is the end's target.
  void SeekBySeconds(int seconds);
  void SeekToStart();
  void SeekToLastSecond();
  // A click on the map's route: the start of that second of the track (of
  // the trip's whole route on a trip).
  void SeekToSecond(int second);
  void RetryKeySeek();
  // ',': the previous picture, paused.
  void StepBack();
  // '[' / ']': the next slower or faster speed, applied.
  void StepSpeed(int delta);
  // Up / Down; muted, a step turns the sound on again first.
  void StepVolume(int delta);
  // The volume sliders show 0 while muted; unmuting puts the volume back.
  void ToggleMute();
  bool Muted() const { return muted; }
  // The volume to remember: the one before the mute while muted.
  int RememberedVolume() const { return muted ? volumeBeforeMute : volume; }
  // Called after the volume, the mute or the speed unit changed.
  std::function<void()> onRememberedChange;
  // TIMER_PLAYBACK_TICK.
  void Tick();
  // WM_PLAYBACK_ERROR: the read thread met an input error.
  void OnPlaybackError();

  // The speed readout of both labels (-1: none) and the captions of a second.
  void ShowSpeed(double knots);
  void DrawInfoText(int second);

  void SetLanguage(std::uint16_t value) { language = value; }
  // The repair question for an unfinished recording, naming it.
  QString RepairQuestion(const QString& path) const;

  // The clock shown for GPS times (captions, bar, progress tip).
  void SetGpsClockOffset(const GpsClockOffset& value) { clockOffset = value; }
  // km/h or mph: the readouts, the captions and the unit labels follow at
  // once.
  void SetSpeedUnit(SpeedUnit value);
  void ToggleSpeedUnit();
  SpeedUnit Unit() const { return speedUnit; }
  // A click on the play time: elapsed or time left.
  void ToggleRemainingTime();
  bool ShowsRemainingTime() const { return showRemaining; }
  // The progress tip at a fraction of the recording: its time and, when
  // the recording has a clock, the date and time of that second. Empty when
  // nothing is open.
  QString TimeTipAt(double fraction) const;

  // The view's playback fields, for the other controllers and for tests.
  bool IsOpen() const;
  int PausedFlag() const { return pausedFlag; }
  int TickHold() const { return tickHold; }
  int EndSeen() const { return endSeen; }
  int CurrentIndex() const { return currentIndex; }
  void SetCurrentIndex(int row) { currentIndex = row; }
  const QString& CurrentKey() const { return currentKey; }
  const QString& RememberedKey() const;
  const RecordingEntry* CurrentEntry() const { return currentEntry; }
  int SampleCount() const { return sampleCount; }
  int LastSecond() const { return lastSecond; }
  int MapState() const { return mapState; }
  const QString& RouteText() const { return routeText; }
  const QString& MarkerText() const { return markerText; }
  int RateStep() const { return rateStep; }
  int Volume() const { return volume; }
  int ProgressMax() const { return progressMax; }
  int ProgressPosition() const { return progressPosition; }
  // The trip the open recording belongs to (not Active when it is alone).
  const TripPlan& Trip() const { return trip; }
  // The gap between recordings of one trip (Settings/tripGapSeconds).
  void SetTripGapSeconds(int seconds) { tripGapSeconds = seconds; }

 private:
  int Tell(int stringNumber, bool yesNo = false);
  void SetProgress(int position);
  void SetProgressRange(int frames);
  // Opening found no frames in the recording: offers to repair it. True when
  // the repair made it playable (the sliders then have their range).
  bool OfferRepair(const QString& key, const QString& path);
  // A message followed by the reason on its own line.
  void TellWhy(int stringNumber, const QString& reason);
  // The repair needs room for a copy of the recording on target's drive;
  // tells when there is none.
  bool HasRoomToRepair(const QString& recording, const QString& target);
  // For a recording whose folder cannot be written to: offers to save the
  // repaired recording in a folder the user chooses, and adds it to the list.
  void SaveRepairedCopy(const QString& path, const QString& reason);
  void LoadSamples(const QString& key);
  // The map's script of each sample's speed and time.
  QString RouteSpeedsScriptOf(const GpsSample* track, int count) const;
  struct RouteSpeeds {
    std::vector<double> speeds;
    QStringList times;
  };
  void AddRouteSpeeds(const GpsSample* track, int count, const RecordingEntry* entry, std::int64_t startUs,
                      RouteSpeeds& out) const;
  void TickSamples(std::int64_t positionUs);
  void TickEnd();
  void SelectPlayingRow(int row);
  void SetSpeedStep(int step, bool apply, bool resuming);
  // The row of the remembered recording, -1 when it is not listed.
  int RememberedRow() const;
  void SeekToUs(std::int64_t targetUs);
  void IssueKeySeek();
  // The bar's play time and clock at a position (-1: nothing open).
  void ShowPlayTime(std::int64_t positionUs);

  // The trip (playback_trip.cpp). After an open: the trip of the row (kept,
  // the one before, while its rows are where they were), its range and route;
  // routeOnMap: the kept trip's route is on the map already.
  void TakeTrip(int row, TripPlan kept, bool routeOnMap);
  // The trip's route was handed to the map for the open recording.
  bool TripRouteOnMap() const;
  // An open within the playing trip that failed: the map's page and the
  // speed readout of nothing open, which the switch held back.
  void ShowNothingOpen();
  // Where on the time line (the trip's, else the recording's) and on the
  // slider a position of the open recording is.
  std::int64_t TripUs(std::int64_t positionUs) const;
  int ProgressAt(std::int64_t positionUs) const;
  // The route handed to the map is the trip's; routeSent: it is on the map.
  void UseTripRoute(bool routeSent);
  // Tick: in the last second the next recording of the trip is opened
  // ahead; once it took over, the view follows it.
  void OpenAhead(std::int64_t positionUs);
  void FollowTakeOver();
  // A place on the trip's time line: in another recording, that one opens
  // and goes there, paused or at its speed as this one was.
  void SeekOnTrip(std::int64_t tripUs);
  // A click on sample `index` of the trip's route.
  void SeekToTripSample(int index);

  IPlayer& player;
  ITransportView& view;
  IPlaybackHost& host;
  IMapPage& map;
  DataDirStruct& catalogue;
  RecordingList& list;
  std::uint16_t language;

  int pausedFlag = 1;
  int tickHold = 0;
  int endSeen = 0;
  QString currentKey;
  int currentIndex = -1;
  RecordingEntry* currentEntry = nullptr;  // owned by the catalogue
  const GpsSample* samples = nullptr;      // owned by the catalogue's entry
  int sampleCount = 0;
  int lastSecond = -1;
  int mapState = 0;  // -1 page not ready, 1 route to hand over, 0 handed over or no samples
  QString routeText;
  QString markerText;
  QString routeSpeedsScript;
  int rateStep = kNormalRateStep;
  int volume = kInitialVolume;
  GpsClockOffset clockOffset;
  SpeedUnit speedUnit = SpeedUnit::Kmh;
  double shownKnots = -1;  // of the speed readout
  int captionSecond = -1;  // of the captions last drawn
  bool showRemaining = false;
  std::int64_t shownPositionUs = -1;  // of the last play time written
  bool muted = false;
  int volumeBeforeMute = kInitialVolume;
  // Target of the seeks by key that are not over yet; -1 when none.
  std::int64_t keySeekUs = -1;
  bool keySeekWaiting = false;  // the target waits for the seek under way
  int progressMax = 100;
  int progressPosition = 0;
  TripPlan trip;
  int tripIndex = -1;  // of the open recording in the trip; -1: no trip
  int aheadTried = -1;  // the trip's recording whose next was opened ahead (or tried)
  QString tripRouteText, tripMarkerText, tripSpeedsScript;
  int tripGapSeconds = kTripGapSeconds;
  // Switching to another recording of the trip: the close leaves the map and
  // the speed readout as they are.
  bool keepShown = false;
};
