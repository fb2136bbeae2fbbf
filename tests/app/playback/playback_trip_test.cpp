// A trip in the controller: rows whose recordings follow each other play as
// one drive (one slider, one play time, one route on the map), the next is
// opened ahead in the last second and followed when it takes over, and a
// seek lands in the right recording at the right second.
#include <QRegularExpression>
#include <functional>

#include "playback_test_support.h"
#include "recordings/map/map_texts.h"
#include "recordings/recording_file.h"

namespace {

using Controller = PlaybackController;

class TripPlaybackTest : public PlaybackTest {
 protected:
  // Three recordings of 5 s in one minute: one trip of 15 s (rows 0 to 2),
  // and one a minute later, alone (row 3).
  void AddTrip() {
    for (const char* name : {"0101123000011.mp4", "0101123000012.mp4", "0101123000013.mp4", "0101123100014.mp4"})
      Add(name);
  }
  int RoutesSent() const {
    int sent = 0;
    for (const QString& script : map.scripts) sent += script.contains("AddDrivePath") ? 1 : 0;
    return sent;
  }
  // The player at a second of the open recording, and a tick.
  void At(double seconds) {
    player.SetPosition(seconds, seconds / 5.0);
    controller.Tick();
  }
  static constexpr int kTripSteps = 15 * Controller::kTripStepsPerSecond;
};

TEST_F(TripPlaybackTest, TheSliderTheTimeAndTheRouteCoverTheTrip) {
  AddTrip();
  ASSERT_EQ(controller.OpenRecording(1), 1);
  ASSERT_TRUE(controller.Trip().Active());
  EXPECT_EQ(controller.Trip().keys.size(), 3u);
  EXPECT_EQ(view.progressMax, kTripSteps);
  EXPECT_EQ(map.TrackLength(), 15);
  At(1.0);
  // The second recording's second 1 is second 6 of the trip.
  EXPECT_EQ(view.progress, 6 * Controller::kTripStepsPerSecond);
  EXPECT_EQ(view.playTime, "0:06 / 0:15");
  EXPECT_EQ(RoutesSent(), 1);
  ASSERT_EQ(controller.Trip().route.size(), 15u);
  EXPECT_EQ(controller.RouteText(), RouteText(controller.Trip().route));
  // The route's speeds and hover times are the trip's, second by second.
  const QStringList speeds = map.scripts.filter("SetRouteSpeeds");
  ASSERT_EQ(speeds.size(), 1);
  EXPECT_EQ(speeds[0].count("\"0:"), 15);
  EXPECT_TRUE(speeds[0].contains("\"0:14"));
  // A click on the route's second 12 plays the third recording from its
  // second 2.
  player.calls.clear();
  controller.SeekToSecond(12);
  EXPECT_EQ(Playing(), "0101123000013.mp4");
  EXPECT_EQ(player.calls.last(), "Seek 0.4");
  // The slider's tip: the trip's time, and the clock of that second of the
  // recording it falls in (second 2 of the third, on the camera's 4 hours).
  EXPECT_EQ(controller.TimeTipAt(0.8), "0:12\n2014/01/01 16:30:02");
  // The recording a minute later plays alone, as it always did.
  ASSERT_EQ(controller.OpenRecording(3), 1);
  EXPECT_FALSE(controller.Trip().Active());
  EXPECT_EQ(view.progressMax, 150);
  EXPECT_EQ(map.TrackLength(), 5);
}

TEST_F(TripPlaybackTest, TheNextIsOpenedAheadAndFollowedWhenItTakesOver) {
  AddTrip();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  At(2.0);
  EXPECT_FALSE(player.HasNext());
  At(3.6);  // within the last second and a tick
  EXPECT_TRUE(player.HasNext());
  EXPECT_TRUE(player.calls.contains("OpenNext 0101123000012.mp4"));
  const int opens = player.calls.filter(QRegularExpression("^Open ")).size();
  player.TakeOver();
  At(0.5);
  EXPECT_EQ(controller.CurrentIndex(), 1);
  EXPECT_EQ(RecordingFileName(controller.CurrentKey()), "0101123000012.mp4");
  EXPECT_EQ(list.SelectionMark(), 1);
  EXPECT_TRUE(player.calls.contains("Advance 0101123000012.mp4"));
  // Nothing was closed or opened again, and the route stayed on the map.
  EXPECT_EQ(player.calls.filter(QRegularExpression("^Open ")).size(), opens);
  EXPECT_FALSE(player.calls.contains("Close"));
  EXPECT_EQ(RoutesSent(), 1);
  EXPECT_EQ(view.playTime, "0:05 / 0:15");
  EXPECT_EQ(controller.SampleCount(), 5);
  // The last of the trip has no next: it ends as a recording does.
  At(3.9);
  ASSERT_TRUE(player.calls.contains("OpenNext 0101123000013.mp4"));
  player.TakeOver();
  At(4.5);
  EXPECT_EQ(controller.CurrentIndex(), 2);
  EXPECT_FALSE(player.HasNext());
  EXPECT_FALSE(player.calls.contains("OpenNext 0101123100014.mp4"));
}

TEST_F(TripPlaybackTest, NothingIsOpenedAheadWhenTheNextRowIsNoLongerTheTrips) {
  AddTrip();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  list.DeleteRow(1);
  At(4.5);
  EXPECT_FALSE(player.HasNext());
  EXPECT_FALSE(player.calls.filter("OpenNext").size() > 0);
}

// When it cannot be opened ahead, the end goes on to the next row as ever
// (which tells why it cannot be played).
TEST_F(TripPlaybackTest, AFailedOpenAheadLeavesTheEndToOpenTheNextRow) {
  AddTrip();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  player.refuse.insert("0101123000012.mp4");
  At(4.5);
  At(4.8);
  EXPECT_FALSE(player.HasNext());
  EXPECT_EQ(player.calls.filter("OpenNext").size(), 1);  // tried once
  player.refuse.clear();
  player.SetEnded();
  controller.Tick();
  controller.Tick();
  EXPECT_EQ(Playing(), "0101123000012.mp4");
  EXPECT_EQ(controller.CurrentIndex(), 1);
  EXPECT_TRUE(controller.Trip().Active());
}

TEST_F(TripPlaybackTest, ASeekOnTheTripOpensTheRightRecordingAtTheRightSecond) {
  AddTrip();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  const struct {
    double tripSeconds;
    const char* playing;
    double fraction;
  } cases[] = {{12.5, "0101123000013.mp4", 0.5}, {11.0, "0101123000013.mp4", 0.2}, {1.0, "0101123000011.mp4", 0.2},
               {6.0, "0101123000012.mp4", 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tripSeconds);
    player.calls.clear();
    controller.Seek(static_cast<int>(c.tripSeconds * Controller::kTripStepsPerSecond));
    EXPECT_EQ(Playing(), c.playing);
    ASSERT_FALSE(player.calls.isEmpty());
    EXPECT_EQ(player.calls.last(), QString("Seek %1").arg(c.fraction));
    EXPECT_EQ(view.progress, static_cast<int>(c.tripSeconds * Controller::kTripStepsPerSecond));
    EXPECT_TRUE(controller.Trip().Active());
    EXPECT_EQ(controller.Trip().keys.size(), 3u);
  }
  // Paused, the recording sought to stays paused.
  controller.Pause();
  controller.Seek(static_cast<int>(2.0 * Controller::kTripStepsPerSecond));
  EXPECT_EQ(Playing(), "0101123000011.mp4");
  EXPECT_EQ(controller.PausedFlag(), 1);
  EXPECT_TRUE(player.IsPaused());
}

// Going into another recording of the trip keeps the trip's route on the
// map and the speed's last reading until the new recording's first second;
// closing, or opening a recording that is not the trip's, shows the page and
// the readout of nothing open.
TEST_F(TripPlaybackTest, ASwitchWithinTheTripKeepsTheRouteAndTheSpeed) {
  AddTrip();
  // Each from second 2 of the second recording (second 7 of the trip).
  const struct {
    const char* what;
    std::function<void()> act;
    const char* playing;  // "" when nothing is open after it
    const char* speed;    // the readout right after it
  } cases[] = {
      {"slider", [&] { controller.Seek(11 * Controller::kTripStepsPerSecond); }, "0101123000013.mp4", "    22"},
      {"route click", [&] { controller.SeekToSecond(1); }, "0101123000011.mp4", "    22"},
      {"key back", [&] { controller.SeekBySeconds(-5); }, "0101123000011.mp4", "    22"},
      {"end, not opened ahead",
       [&] {
         player.refuse.insert("0101123000013.mp4");
         At(4.5);
         player.refuse.clear();
         player.SetEnded();
         controller.Tick();
         controller.Tick();
       },
       "0101123000013.mp4", "    26"},
      {"taken over",
       [&] {
         At(4.5);
         player.TakeOver();
       },
       "0101123000013.mp4", "    26"},
      {"unplayable",
       [&] {
         player.refuse.insert("0101123000013.mp4");
         controller.Seek(11 * Controller::kTripStepsPerSecond);
       },
       "", "    ---"},
      {"not the trip's", [&] { controller.OpenRecording(3); }, "0101123100014.mp4", "    ---"},
      {"stop", [&] { controller.StopPlayback(); }, "", "    ---"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controller.StopPlayback();
    player.refuse.clear();
    map.scripts.clear();
    ASSERT_EQ(controller.OpenRecording(1), 1);
    At(1.0);
    At(2.0);
    ASSERT_EQ(view.speedText, "    22");  // 12 knots
    ASSERT_EQ(map.scripts.last(), kHideNoticeScript);
    ASSERT_EQ(RoutesSent(), 1);
    map.scripts.clear();
    c.act();
    const bool kept = QString(c.speed) != "    ---";
    EXPECT_EQ(Playing(), c.playing);
    EXPECT_EQ(map.scripts.contains(kShowNoticeScript), !kept);
    EXPECT_EQ(view.speedText, QString(c.speed));
    if (!kept) continue;
    // The new recording's first second moves the marker on the route that
    // is there, and reads its speed.
    map.scripts.clear();
    for (int tick = 0; tick < Controller::kTickHoldAfterSeek; ++tick) At(3.0);
    EXPECT_EQ(RoutesSent(), 0);
    EXPECT_EQ(map.scripts.filter("MoveTo").size(), 1);
    EXPECT_FALSE(map.scripts.contains(kShowNoticeScript));
    EXPECT_EQ(view.speedText, "    24");  // 13 knots
  }
}

TEST_F(TripPlaybackTest, SeeksByKeyGoOnIntoTheRecordingBeforeOrAfter) {
  AddTrip();
  player.durationUs = 5000000;
  ASSERT_EQ(controller.OpenRecording(1), 1);
  const struct {
    double at;
    int seconds;
    const char* playing;
    const char* seek;
  } cases[] = {{4.0, 3, "0101123000013.mp4", "Seek 0.4"},   // second 12 of the trip
               {1.0, -3, "0101123000012.mp4", "Seek 0.6"},  // second 8
               {1.0, -10, "0101123000011.mp4", "Seek 0"},   // before the start: the start
               {1.0, 2, "0101123000011.mp4", "Seek 0.6"}};  // within the recording, as ever
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seek);
    player.SetPosition(c.at, c.at / 5);
    player.calls.clear();
    controller.SeekBySeconds(c.seconds);
    EXPECT_EQ(Playing(), c.playing);
    ASSERT_FALSE(player.calls.isEmpty());
    EXPECT_EQ(player.calls.last(), c.seek);
  }
}

}  // namespace
