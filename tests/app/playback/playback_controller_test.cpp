// The transport operations and the playback tick, headless.
#include "recordings/recording_file.h"
#include "app/listing/recording_listing.h"
#include "playback_test_support.h"

namespace {

using Controller = PlaybackController;

// Runs the playback controller against a scripted player, view, host, map page and dialogs,
// calling Tick by hand where a timer would, so that positions, the end and failures come exactly
// when a test wants them. Tests add recordings, open a row, act, and read the result from what
// those objects recorded. A player position is set as seconds and as a fraction of the length: the
// fraction moves the sliders, the whole second picks the GPS sample. The controller's own state is
// checked too, above all the current row and key, the tick hold and the map state.
TEST_F(PlaybackTest, PlayWithNothingOpenFollowsTheSelection) {
  struct Case {
    std::initializer_list<int> selected;
    int mark;
    const char* opened;  // "" nothing
  };
  const Case cases[] = {
      {{}, -1, "0101123000012.mp4"},   // no selection: row 0
      {{}, 2, "0101123000012.mp4"},    // a mark alone is no selection
      {{1}, 1, "0101123100012.mp4"},   // one selected row with the mark
      {{2}, 0, "0101123200012.mp4"},   // the selected row, wherever the mark is
      {{0, 2}, 2, ""},                 // two selected: nothing
      {{1}, -1, ""},                   // selected without a mark: nothing
  };
  AddThree();
  for (const Case& c : cases) {
    // Play follows the selection only when nothing is open, so the recording of the previous case
    // has to go first.
    controller.StopPlayback();
    Select(c.selected, c.mark);
    controller.Play();
    EXPECT_EQ(Playing(), c.opened) << c.mark;
  }
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(PlaybackTest, PlayOnAnEmptyListDoesNothing) {
  controller.Play();
  EXPECT_EQ(player.opens, 0);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(PlaybackTest, OpeningPlaysAndSelectsTheRow) {
  AddThree();
  Select({0, 2}, 2);
  controller.SetVolume(77);
  ASSERT_EQ(controller.OpenRecording(1), 1);
  EXPECT_EQ(player.openFolder, dir.path() + '/');
  EXPECT_EQ(player.openFileName, "0101123100012.mp4");
  EXPECT_TRUE(player.ShowsOnPrimary());
  EXPECT_EQ(player.Volume(), 77);
  EXPECT_EQ(controller.CurrentIndex(), 1);
  EXPECT_EQ(RecordingFileName(controller.CurrentKey()), "0101123100012.mp4");
  EXPECT_EQ(controller.PausedFlag(), 0);
  EXPECT_EQ(list.NextSelectedRow(0), 1);
  EXPECT_EQ(list.NextSelectedRow(2), -1);
  EXPECT_EQ(list.SelectionMark(), 1);
  EXPECT_EQ(list.LastVisibleRequest(), 1);
  EXPECT_EQ(view.progressMax, 150);
  EXPECT_EQ(view.progress, 0);
  EXPECT_FALSE(view.playShown);
  EXPECT_EQ(view.rateLabel, "1x");
  EXPECT_EQ(host.tickPeriod, Controller::kTickPeriodMs);
  EXPECT_TRUE(host.awake);
  EXPECT_EQ(controller.SampleCount(), 5);
  EXPECT_EQ(map.TrackLength(), 5);
  EXPECT_EQ(controller.MapState(), 1);
}

TEST_F(PlaybackTest, StopForgetsTheRecordingAndRemembersItsKey) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(2), 1);
  view.speedText = "    19";
  controller.StopPlayback();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_TRUE(view.playShown);
  EXPECT_EQ(view.speedText, "    ---");
  EXPECT_EQ(view.panelSpeed, -1);
  EXPECT_EQ(controller.CurrentIndex(), -1);
  EXPECT_EQ(controller.CurrentKey(), "");
  EXPECT_EQ(RecordingFileName(controller.RememberedKey()), "0101123200012.mp4");
  EXPECT_EQ(controller.PausedFlag(), 1);
  EXPECT_FALSE(host.TickTimerRunning());
  EXPECT_FALSE(host.awake);
  EXPECT_EQ(map.scripts.last(), "javascript:ShowNotice(true);");
  EXPECT_TRUE(catalogue.Entry(controller.RememberedKey())->track.samples.empty());
}

TEST_F(PlaybackTest, EndOfARecordingGoesOnToTheNextRowOrStopsAfterTheLast) {
  AddThree();
  struct Case {
    int row;
    const char* next;  // "" stopped
  };
  for (const Case& c : {Case{0, "0101123100012.mp4"}, Case{1, "0101123200012.mp4"}, Case{2, ""}}) {
    ASSERT_EQ(controller.OpenRecording(c.row), 1);
    player.SetPosition(4.8, 0.96);
    controller.Tick();
    EXPECT_EQ(view.progress, 144);
    player.SetEnded();
    controller.Tick();  // the sliders reach their end
    EXPECT_EQ(view.progress, 150) << c.row;
    EXPECT_EQ(controller.EndSeen(), 1);
    EXPECT_EQ(controller.CurrentIndex(), c.row);
    controller.Tick();  // and one tick later the list goes on
    EXPECT_EQ(Playing(), c.next) << c.row;
    EXPECT_EQ(controller.CurrentIndex(), QString(c.next).isEmpty() ? -1 : c.row + 1);
  }
  EXPECT_FALSE(host.awake);
  EXPECT_EQ(RecordingFileName(controller.RememberedKey()), "0101123200012.mp4");
}

TEST_F(PlaybackTest, PlayNextAndPrevious) {
  AddThree();
  // On the last row, still selected: nothing.
  ASSERT_EQ(controller.OpenRecording(2), 1);
  controller.PlayNext();
  EXPECT_EQ(Playing(), "0101123200012.mp4");
  EXPECT_EQ(player.opens, 1);
  // On the last row with no row selected: wraps to row 0.
  Select({}, -1);
  controller.PlayNext();
  EXPECT_EQ(Playing(), "0101123000012.mp4");
  controller.PlayNext();
  EXPECT_EQ(Playing(), "0101123100012.mp4");
  controller.PlayPrevious();
  EXPECT_EQ(Playing(), "0101123000012.mp4");
  controller.PlayPrevious();  // row 0 has none before it: it stays the playing row
  EXPECT_EQ(player.opens, 4);
  EXPECT_EQ(Playing(), "0101123000012.mp4");
  EXPECT_EQ(controller.CurrentIndex(), 0);
  // After a stop, from the stopped recording; with nothing remembered and no
  // selection, nothing.
  controller.StopPlayback();
  Select({}, -1);
  controller.PlayNext();
  EXPECT_EQ(Playing(), "0101123100012.mp4");
  controller.StopPlayback();
  catalogue.SetRememberedKey({});
  Select({}, -1);
  controller.PlayNext();
  controller.PlayPrevious();
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(PlaybackTest, PlayNextThatFailsForgetsTheRow) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  // The player will reject this file. The old recording is already closed by then, so the
  // controller ends with no current row and a single message.
  player.refuse.insert("0101123100012.mp4");
  controller.PlayNext();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(controller.CurrentIndex(), -1);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(178)});
}

TEST_F(PlaybackTest, RateSteps) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  struct Case {
    bool paused;
    int step;
    const char* label;
    int shownStep;
    double speed;
  };
  const Case cases[] = {
      {false, 0, "1/4x", 0, 0.25}, {false, 1, "1/3x", 1, 1.0 / 3}, {false, 2, "1/2x", 2, 0.5},
      {false, 3, "1x", 3, 1.0},    {false, 4, "2x", 4, 2.0},       {false, 5, "3x", 5, 3.0},
      {false, 6, "4x", 6, 4.0},    {false, 9, "4x", 6, 4.0},       {false, -2, "1/4x", 0, 0.25},
      // Paused: the speed shows and waits for play to resume.
      {true, 2, "1/2x", 2, 0.25},  {true, 6, "4x", 6, 0.25},
  };
  for (const Case& c : cases) {
    if (c.paused) controller.Pause();
    controller.SetSpeedStep(c.step, true);
    EXPECT_EQ(view.rateLabel, c.label) << c.step;
    EXPECT_EQ(view.rateStep, c.shownStep) << c.step;
    EXPECT_DOUBLE_EQ(player.speed, c.speed) << c.step;
  }
  // Play after the pause goes on at the speed chosen while paused, and so
  // does play after a later pause.
  controller.Play();
  EXPECT_EQ(view.rateLabel, "4x");
  EXPECT_EQ(view.rateStep, 6);
  EXPECT_DOUBLE_EQ(player.speed, 4.0);
  controller.Pause();
  controller.Play();
  EXPECT_DOUBLE_EQ(player.speed, 4.0);
  controller.SetSpeedStep(PlaybackController::kNormalRateStep, true);
  EXPECT_DOUBLE_EQ(player.speed, 1.0);
  // Nothing open: back to 1x, no speed asked.
  controller.StopPlayback();
  controller.SetSpeedStep(5, true);
  EXPECT_EQ(view.rateLabel, "1x");
}

TEST_F(PlaybackTest, PauseToggleAndStep) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  controller.TogglePlay();
  EXPECT_TRUE(player.IsPaused());
  EXPECT_TRUE(view.playShown);
  EXPECT_EQ(controller.PausedFlag(), 1);
  controller.TogglePlay();
  EXPECT_FALSE(player.IsPaused());
  EXPECT_FALSE(view.playShown);
  controller.SetSpeedStep(6, true);
  controller.StepFrame();
  EXPECT_TRUE(view.playShown);
  EXPECT_EQ(view.rateLabel, "1x");
  // A hold of 2 lets the tick follow the position although the picture stands still, without the
  // skipped tick that a seek needs.
  EXPECT_EQ(controller.TickHold(), 2);
  EXPECT_EQ(controller.PausedFlag(), 0);  // until the next Pause
  EXPECT_EQ(player.calls.filter("Step").size(), 1);
}

// A seek sets the hold to 3. The next tick only lowers it to 2, so the old position still reported
// by the engine cannot pull the slider back; from then on ticks follow the player, and the hold
// stays at 2.
TEST_F(PlaybackTest, AfterASeekTheTickSkipsOnceThenFollowsEvenWhilePaused) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  controller.Pause();
  player.SetPosition(1.0, 0.2);
  controller.Tick();
  EXPECT_EQ(view.progress, 0);  // paused: the tick is idle
  // 75 of 150 is passed to the player as the fraction 0.5.
  controller.Seek(75);
  EXPECT_EQ(player.calls.last(), "Seek 0.5");
  EXPECT_EQ(view.progress, 75);
  EXPECT_EQ(controller.TickHold(), 3);
  player.SetPosition(1.0, 0.2);  // the engine still reports the old place
  controller.Tick();
  EXPECT_EQ(view.progress, 75);
  EXPECT_EQ(controller.TickHold(), 2);
  player.SetPosition(2.5, 0.5);
  // This tick does follow the player, but 0.5 of 150 is the same 75; the move to 90 below is what
  // proves it.
  controller.Tick();
  EXPECT_EQ(view.progress, 75);
  player.SetPosition(3.0, 0.6);
  controller.Tick();
  EXPECT_EQ(view.progress, 90);
  EXPECT_EQ(controller.TickHold(), 2);
  // Positions beyond the range are clamped; with nothing open a seek
  // puts the sliders back to 0.
  controller.Seek(400);
  EXPECT_EQ(player.calls.last(), "Seek 1");
  controller.StopPlayback();
  controller.Seek(60);
  EXPECT_EQ(view.progress, 0);
}

TEST_F(PlaybackTest, TickFollowsTheGpsSecond) {
  Add("0101123000012.mp4", 150, Drive(5));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  map.scripts.clear();
  player.SetPosition(0.2, 0.04);
  controller.Tick();
  EXPECT_EQ(controller.LastSecond(), 0);
  // The page was ready: the route goes first with its speeds and unit, then
  // the marker moves.
  ASSERT_EQ(map.scripts.size(), 5);
  EXPECT_TRUE(map.scripts[0].startsWith("javascript:AddDrivePath([new google.maps.LatLng("));
  // Each sample's km/h (10 to 14 knots), its time in the recording and its clock.
  EXPECT_EQ(map.scripts[1], "javascript:SetRouteSpeeds([18.5,20.4,22.2,24.1,25.9], [\"0:00  2014/01/01 16:30:00\","
                            "\"0:01  2014/01/01 16:30:01\",\"0:02  2014/01/01 16:30:02\",\"0:03  2014/01/01 16:30:03\","
                            "\"0:04  2014/01/01 16:30:04\"]);");
  EXPECT_EQ(map.scripts[2], "javascript:SetSpeedUnit(\"kmh\");");
  EXPECT_EQ(map.scripts[3], "javascript:MoveTo(37.566666, 126.977963);");
  EXPECT_EQ(map.scripts[4], "javascript:ShowNotice(false);");
  EXPECT_EQ(controller.MapState(), 0);
  EXPECT_EQ(view.speedText, "    19");  // 10 knots, rounded
  EXPECT_EQ(view.panelSpeed, 19);
  // The same second again: nothing more.
  player.SetPosition(0.7, 0.14);
  controller.Tick();
  EXPECT_EQ(map.scripts.size(), 5);
  EXPECT_EQ(view.progress, 21);
  player.SetPosition(1.1, 0.22);
  controller.Tick();
  EXPECT_EQ(map.scripts.size(), 7);
  EXPECT_EQ(view.speedText, "    20");  // 11 knots
  EXPECT_EQ(player.captionCalls, 0);    // captions are for AVI recordings
}

TEST_F(PlaybackTest, TheBarShowsThePlayTimeAndTheClockOfTheSecond) {
  Add("0101123000012.mp4", 150, Drive(5));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  player.durationUs = 5000000;
  player.SetPosition(2.4, 0.48);
  controller.Tick();
  EXPECT_EQ(view.playTime, "0:02 / 0:05");
  EXPECT_EQ(view.clockText, "2014/01/01 16:30:02");  // GPS 12:30:02 and the camera's 4 hours
  controller.ToggleRemainingTime();
  EXPECT_EQ(view.playTime, "-0:02 / 0:05");  // at once, not at the next tick
  controller.SetGpsClockOffset(ParseGpsClockOffset("-60"));
  player.SetPosition(3.1, 0.62);
  controller.Tick();
  EXPECT_EQ(view.playTime, "-0:01 / 0:05");
  EXPECT_EQ(view.clockText, "2014/01/01 11:30:03");
  // The progress tip: the time at the pointer and the clock of that second.
  EXPECT_EQ(controller.TimeTipAt(0.8), "0:04\n2014/01/01 11:30:04");
  controller.StopPlayback();
  EXPECT_EQ(view.playTime, "");
  EXPECT_EQ(view.clockText, "");
  EXPECT_EQ(controller.TimeTipAt(0.5), "");
}

TEST_F(PlaybackTest, TheSpeedUnitSwitchesTheReadoutAtOnce) {
  Add("0101123000012.mp4", 150, Drive(5));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  player.SetPosition(1.2, 0.24);
  controller.Tick();
  ASSERT_EQ(view.speedText, "    20");  // 11 knots in km/h
  controller.ToggleSpeedUnit();
  EXPECT_EQ(controller.Unit(), SpeedUnit::Mph);
  EXPECT_EQ(view.unit, SpeedUnit::Mph);
  EXPECT_EQ(view.speedText, "    13");  // 12.66 mph, before the next tick
  EXPECT_EQ(view.panelSpeed, 13);
  controller.ToggleSpeedUnit();
  EXPECT_EQ(view.speedText, "    20");
  controller.StopPlayback();
  controller.ToggleSpeedUnit();
  EXPECT_EQ(view.speedText, "    ---");
}

// Offline the route and the position go to the page all the same; the page
// hears of the network state first and shows its one-line notice.
TEST_F(PlaybackTest, OfflineTheRouteAndThePositionAreStillSent) {
  map.online = false;
  Add("0101123000012.mp4", 150, Drive(5));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_EQ(controller.MapState(), 1);
  map.scripts.clear();
  player.SetPosition(0.2, 0.04);
  controller.Tick();
  ASSERT_EQ(map.scripts.size(), 6);
  EXPECT_EQ(map.scripts[0], "javascript:ShowOffline(true);");
  EXPECT_TRUE(map.scripts[1].startsWith("javascript:AddDrivePath("));
  EXPECT_EQ(map.scripts[4], "javascript:MoveTo(37.566666, 126.977963);");
  EXPECT_EQ(map.scripts[5], "javascript:ShowNotice(false);");
  EXPECT_EQ(map.scripts.filter("ShowNotice(true)").size(), 0);
  map.online = true;
  player.SetPosition(1.2, 0.24);
  controller.Tick();
  EXPECT_EQ(map.scripts[6], "javascript:ShowOffline(false);");
}

// A click on the route seeks to the start of the sample's second; the unit
// toggle reaches the page at once.
TEST_F(PlaybackTest, ARouteClickSeeksToItsSecondAndTheUnitReachesThePage) {
  Add("0101123000012.mp4", 150, Drive(5));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  player.durationUs = 5000000;
  player.calls.clear();
  map.ClickRoute(3);
  EXPECT_EQ(player.calls, QStringList{QString("Seek %1").arg(3.0 / 5)});
  EXPECT_EQ(view.progress, 90);
  map.ClickRoute(4);  // the last second is the end's target
  EXPECT_EQ(player.calls.last(), QString("Seek %1").arg(4.0 / 5));
  map.scripts.clear();
  controller.ToggleSpeedUnit();
  EXPECT_EQ(map.scripts, QStringList{"javascript:SetSpeedUnit(\"mph\");"});
  controller.StopPlayback();
  player.calls.clear();
  map.ClickRoute(1);  // nothing open: no track, no seek
  EXPECT_TRUE(player.calls.isEmpty());
}

TEST_F(PlaybackTest, MapNotReadyIsAskedAgainOncePerSecond) {
  Add("0101123000012.mp4", 150, Drive(5));
  map.readyAnswers = {-1, -1};  // at opening and at second 0
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_EQ(controller.MapState(), -1);
  map.scripts.clear();
  player.SetPosition(0.1, 0.02);
  controller.Tick();
  EXPECT_EQ(controller.MapState(), -1);
  EXPECT_TRUE(map.scripts.isEmpty());
  EXPECT_EQ(view.speedText, "    19");
  player.SetPosition(1.1, 0.22);
  controller.Tick();  // ready now: no marker this second
  EXPECT_EQ(controller.MapState(), 1);
  EXPECT_TRUE(map.scripts.isEmpty());
  player.SetPosition(2.1, 0.42);
  controller.Tick();
  EXPECT_EQ(controller.MapState(), 0);
  ASSERT_EQ(map.scripts.size(), 5);
  EXPECT_TRUE(map.scripts[0].startsWith("javascript:AddDrivePath("));
  EXPECT_EQ(map.readyChecks, 3);
}

// Samples without a fix still count as points of the route, four here, but none of them yields a
// marker.
TEST_F(PlaybackTest, SamplesWithoutAFixGiveTheRouteAnEmptyMarkerAndTheNotice) {
  Add("0101123000012.mp4", 150, Drive(4, 'V'));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_EQ(controller.MarkerText(), "[]");
  EXPECT_EQ(controller.RouteText().count("new google.maps.LatLng("), 4);
  map.scripts.clear();
  for (int s = 0; s < 4; ++s) {
    // Half past each second keeps the position well inside it, so every tick meets a new sample.
    player.SetPosition(s + 0.5, (s + 0.5) / 4);
    controller.Tick();
    EXPECT_EQ(map.scripts.last(), "javascript:ShowNotice(true);") << s;
    EXPECT_EQ(view.speedText, "    ---") << s;
  }
  EXPECT_EQ(map.scripts.filter("ShowNotice(true)").size(), 4);
  EXPECT_TRUE(map.scripts[0].endsWith(", []);"));
}

// With 120 samples the last index is 119, and its 129 knots are 238.9 km/h, shown as 239. Second
// 120 has no sample: it is noted as the last second and the slider moves on to 3597, but the map
// and the speed keep what they showed.
TEST_F(PlaybackTest, TheLastSampleShowsAtItsSecondAndNothingAfterIt) {
  Add("0101123000012.mp4", 3600, Drive(120));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  player.SetPosition(119.4, 119.4 / 120.2);
  controller.Tick();
  EXPECT_EQ(controller.LastSecond(), 119);
  EXPECT_EQ(view.speedText, "    239");  // sample 119: 129 knots
  EXPECT_EQ(map.scripts.last(), "javascript:ShowNotice(false);");
  const int scripts = map.scripts.size();
  player.SetPosition(120.1, 120.1 / 120.2);
  controller.Tick();
  EXPECT_EQ(controller.LastSecond(), 120);
  EXPECT_EQ(view.progress, 3597);
  EXPECT_EQ(map.scripts.size(), scripts);
  EXPECT_EQ(view.speedText, "    239");
}

TEST_F(PlaybackTest, RecordingWithoutTrackShowsTheNoticeAndNoSpeed) {
  Add("0101123000012.mp4", 150, {});
  map.scripts.clear();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  // With no route to send, the state goes straight to 0 and does not wait at 1 for the first tick.
  EXPECT_EQ(controller.MapState(), 0);
  EXPECT_EQ(map.TrackLength(), 0);
  EXPECT_EQ(map.scripts.filter("ShowNotice(true)").size(), 2);  // the close before and the opening
  // Any other text would do; it shows that the tick itself writes the dashes.
  view.speedText = "x";
  player.SetPosition(0.4, 0.08);
  controller.Tick();
  EXPECT_EQ(map.scripts.last(), "javascript:ShowNotice(true);");
  EXPECT_EQ(view.speedText, "    ---");
}

// An error during playback ends like a refused file: closed, no current row, and the same message.
TEST_F(PlaybackTest, PlaybackErrorStopsAndTells) {
  AddThree();
  ASSERT_EQ(controller.OpenRecording(1), 1);
  controller.OnPlaybackError();
  EXPECT_FALSE(player.IsOpen());
  EXPECT_EQ(controller.CurrentIndex(), -1);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(178)});
}

// Positions are clamped to 0 to 128 before they go anywhere, so view, player and controller agree.
// No recording is open here; the volume reaches the player all the same.
TEST_F(PlaybackTest, VolumeGoesToBothSlidersAndThePlayer) {
  for (auto [position, expected] : {std::pair{0, 0}, {128, 128}, {64, 64}, {200, 128}, {-5, 0}}) {
    controller.SetVolume(position);
    EXPECT_EQ(view.volume, expected);
    EXPECT_EQ(player.Volume(), expected);
    EXPECT_EQ(controller.Volume(), expected);
  }
}


// Playback as the list reaches it in the view.
class ListedPlayback : public IListingPlayback {
 public:
  explicit ListedPlayback(PlaybackController& controller) : controller(controller) {}
  QString CurrentKey() const override { return controller.CurrentKey(); }
  void SetCurrentIndex(int row) override { controller.SetCurrentIndex(row); }
  void StopPlayback() override { controller.StopPlayback(); }
  int OpenRecording(int row) override { return controller.OpenRecording(row); }

 private:
  PlaybackController& controller;
};

// The list and playback remember one recording between them: what Stop
// remembers is what the list selects again after sorting and filtering, and
// where Space, Previous and Next start from.
TEST_F(PlaybackTest, TheStoppedRecordingIsTheOneSelectedAndStartedAgain) {
  ListedPlayback listed(controller);
  RecordingListing listing{catalogue, list, listed};
  QStringList paths;
  for (int minute = 0; minute < 5; ++minute) paths << Add(QString::asprintf("010112%02d00012.mp4", minute));
  auto selectedKey = [&] {
    const int row = list.NextSelectedRow(0);
    return row >= 0 && list.NextSelectedRow(row + 1) < 0 ? list.RowKey(row) : QString("(not one row)");
  };

  ASSERT_EQ(controller.OpenRecording(3), 1);
  controller.StopPlayback();
  Select({}, -1);  // the selection is gone; the stopped recording is not forgotten
  listing.ToggleSort(2);
  EXPECT_EQ(selectedKey(), paths[3]);
  EXPECT_EQ(list.NextSelectedRow(0), 1) << "descending";
  listing.RefillList(FlagNormal);
  EXPECT_EQ(selectedKey(), paths[3]);

  Select({}, -1);
  controller.TogglePlay();  // the space bar after a stop
  EXPECT_EQ(Playing(), RecordingFileName(paths[3]));
  EXPECT_EQ(listing.RememberedKey(), "") << "an open forgets it for both";
  controller.StopPlayback();
  Select({}, -1);
  controller.PlayNext();
  EXPECT_EQ(Playing(), RecordingFileName(paths[4]));
  controller.StopPlayback();
  Select({}, -1);
  controller.PlayPrevious();
  EXPECT_EQ(Playing(), RecordingFileName(paths[3]));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

}  // namespace
