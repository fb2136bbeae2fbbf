// The controller on the real engine: camera-format recordings in folders
// named in Japanese and in Russian open and play, with sound (SDL's disk
// driver writes what the device plays), progress, speed and, for the AVI
// recording, its captions.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <thread>

#include "recordings/recording_file.h"
#include "app/playback/engine_player.h"
#include "engine/damaged_recordings.h"
#include "engine/engine_test_support.h"
#include "playback_test_support.h"
#include "recordings/fixture_paths.h"

namespace {

class EnginePlaybackTest : public EngineSuite {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    EngineSuite::SetUpTestSuite();
  }

  // Copies fixtures into a folder of the given name and adds the first.
  QString Place(const QString& folder, const QStringList& names) {
    EXPECT_TRUE(QDir(dir.path()).mkpath(folder));
    for (const QString& name : names)
      EXPECT_TRUE(QFile::copy(RecordingFixture(name), dir.filePath(folder + "/" + name))) << name.toStdString();
    const QString path = dir.filePath(folder + "/" + names.front());
    EXPECT_EQ(catalogue.AddFile(path, list), 1);
    return path;
  }
  // Ticks as the view's timer would until the play position passes `seconds`.
  bool PlayUntil(double seconds) {
    return WaitUntil(
        [&] {
          controller.Tick();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return player.PositionUs() > seconds * 1e6;
        },
        20000);
  }
  // The trip fixture's three recordings, rows 0 to 2.
  void PlaceTrip() {
    ASSERT_TRUE(QDir(dir.path()).mkpath("trip"));
    for (const char* name : {"0101124000011.mp4", "0101124000012.mp4", "0101124000013.mp4"}) {
      const QString path = dir.filePath(QString("trip/") + name);
      ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ROAVIX_TRIP_FIXTURES")).filePath(name), path)) << name;
      ASSERT_EQ(catalogue.AddFile(path, list), 1) << name;
    }
  }
  QByteArray Sound() {
    QFile raw(soundFile);
    return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
  }
  static int Peak(const QByteArray& pcm) {
    int peak = 0;
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) peak = std::max(peak, std::abs(int{s[i]}));
    return peak;
  }

  void SetUp() override {
    soundFile = dir.filePath("sound.raw");
    setenv("SDL_DISKAUDIOFILE", QFile::encodeName(soundFile).constData(), 1);
  }

  QTemporaryDir dir;
  QString soundFile;
  ScriptedDialogs dialogs;
  DataDirStruct catalogue{ShownIn(dialogs)};
  MemoryRecordingList list;
  EnginePlayer player;
  RecordingTransportView view;
  ScriptedPlaybackHost host;
  ScriptedMapPage map;
  PlaybackController controller{player, view, host, map, catalogue, list, kLangEnglish};
};

TEST_F(EnginePlaybackTest, RecordingInAJapaneseFolderPlaysWithSound) {
  Place(QStringLiteral("ドライブ 記録"), {"0101123000012.mp4"});
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
  ASSERT_TRUE(PlayUntil(1.5));
  EXPECT_GT(view.progress, 0);
  EXPECT_LT(view.progress, view.progressMax);
  EXPECT_GE(controller.LastSecond(), 1);
  EXPECT_NE(view.speedText, "    ---");
  EXPECT_GT(target->presents.load(), 10);
  QImage picture;
  EXPECT_EQ(player.CapturePicture(&picture), 0);
  EXPECT_EQ(picture.size(), QSize(1280, 720));
  controller.StopPlayback();
  const QByteArray pcm = Sound();
  EXPECT_GT(pcm.size(), 48000 * 2 * 2);  // more than half a second of stereo
  EXPECT_GT(Peak(pcm), 1000);
}

TEST_F(EnginePlaybackTest, AviRecordingInACyrillicFolderShowsItsCaptions) {
  Place(QStringLiteral("Поездка"), {"20140101_123300.avi", "20140101_123300.DAT"});
  ASSERT_EQ(controller.OpenRecording(0), 1);
  ASSERT_TRUE(PlayUntil(1.2));
  EXPECT_GE(controller.LastSecond(), 1);
  auto* renderer = dynamic_cast<SoftwareRenderImpl*>(EnginePrimaryRenderer());
  ASSERT_TRUE(renderer);
  EXPECT_GE(renderer->Overlays().Count(), 2);  // the caption and its shadow
  controller.StopPlayback();
  EXPECT_EQ(renderer->Overlays().Count(), 0);
}

TEST_F(EnginePlaybackTest, EndOfTheRecordingStopsAfterTheLastRow) {
  Place("card", {"0101123000012.mp4"});
  ASSERT_EQ(controller.OpenRecording(0), 1);
  controller.Seek(view.progressMax * 95 / 100);
  ASSERT_TRUE(WaitUntil(
      [&] {
        controller.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !player.IsOpen();
      },
      20000));
  EXPECT_EQ(controller.EndSeen(), 1);
  EXPECT_EQ(view.progress, 0);  // closing puts the sliders back
  EXPECT_EQ(RecordingFileName(controller.RememberedKey()), "0101123000012.mp4");
}

// A recording whose pictures cannot be decoded (its media data overwritten)
// ends as a recording does: the list goes on to the next one.
TEST_F(EnginePlaybackTest, RecordingThatCannotBeDecodedEndsAndTheNextPlays) {
  const QString damaged = Place("card", {"0101123000012.mp4", "0101123100012.mp4"});
  EXPECT_EQ(catalogue.AddFile(dir.filePath("card/0101123100012.mp4"), list), 1);
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray noisy = DamagedCopy(file.readAll(), Damage::kUndecodable);
    ASSERT_FALSE(noisy.isEmpty());
    ASSERT_TRUE(file.seek(0));
    file.write(noisy);
  }
  ASSERT_TRUE(list.RowKey(0).endsWith("0101123000012.mp4"));
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_TRUE(WaitUntil(
      [&] {
        controller.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return controller.CurrentIndex() == 1;
      },
      4000));
  EXPECT_TRUE(controller.CurrentKey().endsWith("0101123100012.mp4")) << controller.CurrentKey().toStdString();
  EXPECT_TRUE(player.IsOpen());
}

// A trip of three recordings from the camera writer, played from its first
// row: the view follows each next recording as it takes over, the slider
// moves on over the whole trip, and every picture of all three is shown.
TEST_F(EnginePlaybackTest, ATripPlaysThroughAsOneDrive) {
  PlaceTrip();
  if (HasFatalFailure()) return;
  std::mutex lock;
  std::vector<double> pts;
  EngineSetShowObserver([&](const ShownPictureInfo& info) {
    std::lock_guard guard(lock);
    pts.push_back(info.pts);
  });
  ASSERT_EQ(controller.OpenRecording(0), 1);
  ASSERT_TRUE(controller.Trip().Active());
  EXPECT_EQ(view.progressMax, 15 * PlaybackController::kTripStepsPerSecond);
  std::vector<int> rows, progress;
  EXPECT_TRUE(WaitUntil(
      [&] {
        controller.Tick();
        rows.push_back(controller.CurrentIndex());
        progress.push_back(view.progress);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !player.IsOpen();
      },
      60000));
  EngineSetShowObserver(nullptr);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
  // Row by row, never back, and the slider never back either until the end
  // puts it back to the start.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end() - 1));
  EXPECT_NE(std::find(rows.begin(), rows.end(), 2), rows.end());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
  EXPECT_GT(*std::max_element(progress.begin(), progress.end()), view.progressMax * 9 / 10);
  std::lock_guard guard(lock);
  EXPECT_EQ(pts.size(), 450u);
  int joins = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) joins += pts[i] < pts[i - 1] - 1.0 ? 1 : 0;
  EXPECT_EQ(joins, 2);
}

// A seek on the trip's slider into another recording plays that one on from
// the second sought.
TEST_F(EnginePlaybackTest, ASeekOnATripPlaysOnFromTheSecondSought) {
  PlaceTrip();
  if (HasFatalFailure()) return;
  ASSERT_EQ(controller.OpenRecording(0), 1);
  ASSERT_TRUE(PlayUntil(0.5));
  controller.Seek(view.progressMax * 2 / 5);  // second 6 of 15
  EXPECT_EQ(controller.CurrentIndex(), 1);
  int progress = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        controller.Tick();
        progress = std::max(progress, view.progress);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !player.IsOpen();
      },
      30000));
  EXPECT_EQ(RecordingFileName(controller.RememberedKey()), "0101124000013.mp4");
  EXPECT_GT(progress, view.progressMax * 95 / 100);
}

}  // namespace
