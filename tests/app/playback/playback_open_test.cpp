// Opening a recording: every failure and its message, and the repair offer
// on the unfinished camera-format fixture.
#include <QFileInfo>

#include "playback_test_support.h"
#include "recordings/fixture_paths.h"
#include "recordings/container_probe.h"
#include "recordings/repair/repair.h"

namespace {

class OpenTest : public PlaybackTest {
 protected:
  // A copy of the unfinished fixture, in the list as row 0.
  QString AddUnfinished() {
    const QString path = dir.filePath("0101123400012.mp4");
    EXPECT_TRUE(QFile::copy(RecordingFixture("unfinished/0101123400012.mp4"), path));
    EXPECT_EQ(catalogue.AddFile(path, list), 1);
    return path;
  }
  static bool RealRepair(const QString& path) {
    RepairJob job;
    RepairControl control;
    RepairRecording(QFile::encodeName(path).toStdString(), job, control);
    return job.result == kRepairDone;
  }
  static RepairAnswer RealRepairCopy(const QString& path, const QString& destination) {
    RepairJob job;
    RepairControl control;
    RepairRecordingCopy(QFile::encodeName(path).toStdString(), QFile::encodeName(destination).toStdString(), job,
                        control);
    return {job.result == kRepairDone, QString::fromStdString(job.message)};
  }
};

// After AddThree the valid rows are 0 to 2, so 3 is the first one past the end. Such a row is
// turned down before the player or a dialog is touched.
TEST_F(OpenTest, RowsOutsideTheListOpenNothing) {
  AddThree();
  for (int row : {-1, 3, 100}) EXPECT_EQ(controller.OpenRecording(row), 0) << row;
  EXPECT_EQ(player.calls, QStringList{});
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

// Every round first opens a good recording, so that the checks can tell a failure that leaves it
// playing from one that has already stopped it.
TEST_F(OpenTest, FailuresTellWhy) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int message;
    bool stillPlays;  // refused before what plays is stopped
  };
  AddThree();
  // The arrangements are run in this order and are not undone: the appended row, the removed file
  // and the refused name stay for the later rounds.
  const Case cases[] = {
      {"row without key", [this] { list.AppendRow({}, {}); }, 178, true},
      {"file gone", [this] { QFile::remove(dir.filePath("0101123000012.mp4")); }, 213, false},
      {"engine refuses", [this] { player.refuse.insert("0101123100012.mp4"); }, 178, false},
  };
  // Runs parallel to cases: row 3 is the one the first arrangement appends behind rows 0 to 2, row
  // 0 the removed file, row 1 the name the player refuses.
  const int rows[] = {3, 0, 1};
  for (int i = 0; i < 3; ++i) {
    // Row 2 is the one recording that no case spoils, so it opens in each round.
    ASSERT_EQ(controller.OpenRecording(2), 1);
    // Both counts are taken after the good open and before the failing one, so the checks below
    // see only what the failure added.
    const int leaves = view.fullScreenLeaves;
    const int messages = dialogs.MessageTexts().size();
    cases[i].arrange();
    EXPECT_EQ(controller.OpenRecording(rows[i]), 0) << cases[i].what;
    EXPECT_EQ(player.IsOpen(), cases[i].stillPlays) << cases[i].what;
    EXPECT_EQ(dialogs.MessageTexts().mid(messages), QStringList{Str(cases[i].message)}) << cases[i].what;
    // Full screen is left even when the old recording plays on, since the message has to be seen
    // in that case too.
    EXPECT_EQ(view.fullScreenLeaves, leaves + 1) << cases[i].what;
    EXPECT_EQ(host.TickTimerRunning(), cases[i].stillPlays);
    EXPECT_EQ(host.awake, cases[i].stillPlays);
  }
}

TEST_F(OpenTest, FileHeldByAnotherProgramIsNotOpened) {
  AddThree();
  // A handle opened for writing by the test itself plays the part of the other program.
  QFile writer(dir.filePath("0101123100012.mp4"));
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
  EXPECT_EQ(controller.OpenRecording(1), 0);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(215)});
  EXPECT_EQ(player.opens, 0);
  writer.close();
  // Closing the writer is enough: the refusal leaves nothing behind that would block the same row.
  EXPECT_EQ(controller.OpenRecording(1), 1);
}

TEST_F(OpenTest, UnfinishedRecordingOffersTheRepair) {
  const QString path = AddUnfinished();
  dialogs.Answer(IDNO);
  EXPECT_EQ(controller.OpenRecording(0), 0);
  // One question, naming the file.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(210) + "\n( " + path + " )"});
  EXPECT_EQ(dialogs.Questions()[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(controller.CurrentIndex(), -1);
  EXPECT_TRUE(host.repairPaths.empty());
  EXPECT_EQ(player.opens, 0);
}

TEST_F(OpenTest, RepairNeedsRoomBesideTheFile) {
  const QString path = AddUnfinished();
  const std::uint64_t size = QFileInfo(path).size();
  const std::uint64_t beyond = 300ull << 20;
  struct Case {
    std::optional<std::uint64_t> freeBytes;
    bool repairs;
  };
  const Case cases[] = {
      {size + beyond - 1, false},
      {0, false},
      {size + beyond, true},
      {4ull << 30, true},     // 4 GiB or more: no size check
      {std::nullopt, true},   // the drive cannot be asked
  };
  for (const Case& c : cases) {
    host.freeSpace = c.freeBytes;
    host.repairPaths.clear();
    const int before = dialogs.MessageTexts().size();
    dialogs.Answer(IDYES);
    EXPECT_EQ(controller.OpenRecording(0), 0);
    const QString question = controller.RepairQuestion(path);
    const QStringList expected = c.repairs ? QStringList{question, Str(214)} : QStringList{question, Str(238)};
    EXPECT_EQ(dialogs.MessageTexts().mid(before), expected) << c.freeBytes.value_or(0);
    EXPECT_EQ(host.repairPaths.size(), c.repairs ? 1u : 0u);
  }
  EXPECT_EQ(host.repairPaths.front(), QFileInfo(path).absoluteFilePath());
}

TEST_F(OpenTest, RepairThatSucceedsPlaysTheRecording) {
  const QString path = AddUnfinished();
  host.freeSpace = 8ull << 30;
  host.repair = RealRepair;
  dialogs.Answer(IDYES);
  ASSERT_EQ(controller.OpenRecording(0), 1);
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{controller.RepairQuestion(path), Str(212)}));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("original_0101123400012.mp4")));
  EXPECT_EQ(player.openFileName, "0101123400012.mp4");
  EXPECT_GT(view.progressMax, 100);
  EXPECT_EQ(controller.CurrentIndex(), 0);
  EXPECT_GT(controller.SampleCount(), 0);
}

TEST_F(OpenTest, NamesGoToThePlayerAsTheirOwnBytes) {
  const QString folder = QStringLiteral("ドライブ記録");
  ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
  const QString path = dir.filePath(folder + "/0101123000012.mp4");
  ASSERT_TRUE(WriteRecording(path, CameraMp4WithTrack(150, Drive(5)), 10 * kMiB));
  ASSERT_EQ(catalogue.AddFile(path, list), 1);
  ASSERT_EQ(controller.OpenRecording(0), 1);
  // The folder goes over with its closing slash, apart from the file name.
  EXPECT_EQ(player.openFolder, dir.filePath(folder) + '/');
  EXPECT_EQ(player.openFileName, QByteArray("0101123000012.mp4"));
  EXPECT_EQ(QFile::encodeName(player.openFolder), (dir.path() + "/ドライブ記録/").toUtf8());
}

// At the end of a recording the list goes on to an unfinished one: its row is
// the one highlighted, and the repair question naming it is the only message.
TEST_F(OpenTest, AnUnfinishedRecordingMetOnTheWayIsSelectedAndAskedAboutOnce) {
  Add("0101123300012.mp4");
  const QString unfinished = AddUnfinished();
  ASSERT_EQ(controller.OpenRecording(0), 1);
  dialogs.Answer(IDNO);
  player.SetEnded();
  controller.Tick();
  controller.Tick();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{controller.RepairQuestion(unfinished)});
  EXPECT_TRUE(list.IsRowSelected(1));
  EXPECT_FALSE(list.IsRowSelected(0));
  EXPECT_EQ(list.SelectionMark(), 1);
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(OpenTest, AFailedRepairSaysWhy) {
  const QString path = AddUnfinished();
  host.freeSpace = 8ull << 30;
  host.failureReason = dir.filePath("original_0101123400012.mp4") + " already exists; nothing was changed";
  dialogs.Answer(IDYES);
  EXPECT_EQ(controller.OpenRecording(0), 0);
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{controller.RepairQuestion(path), Str(214) + "\n" + host.failureReason}));
  EXPECT_EQ(host.repairDestinations, std::deque<QString>{QString()}) << "in place";
}

// A card that cannot be written to: the repaired recording goes to a folder
// the user chooses, and joins the list; the card is left as it was.
TEST_F(OpenTest, AReadOnlyCardSavesTheRepairedRecordingElsewhere) {
  const QString path = AddUnfinished();
  const QByteArray before = ReadAll(path);
  host.readOnlyFolders = {dir.path() + '/'};
  host.repairCopy = RealRepairCopy;
  QTemporaryDir elsewhere;
  const QString copy = elsewhere.filePath("0101123400012.mp4");
  const QString offer = Str(214) + "\n" + host.FolderUnwritable(dir.path() + '/') + "\n\n" + Str(264);

  dialogs.Answer(IDYES);  // repair it
  dialogs.Answer(IDNO);   // not elsewhere
  EXPECT_EQ(controller.OpenRecording(0), 0);
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{controller.RepairQuestion(path), offer}));
  EXPECT_TRUE(host.repairPaths.empty());

  dialogs.Answer(IDYES);
  dialogs.Answer(IDYES);
  dialogs.Answer(elsewhere.path());
  EXPECT_EQ(controller.OpenRecording(0), 0);
  EXPECT_EQ(dialogs.MessageTexts().mid(2), (QStringList{controller.RepairQuestion(path), offer,
                                                        Str(212) + "\n( " + copy + " )"}));
  EXPECT_EQ(host.repairDestinations.back(), copy);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("original_0101123400012.mp4")));
  EXPECT_EQ(ProbeRecording(KindMp4, copy).result, kProbeFinished);
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.RowKey(1), copy);

  // A second time the copy is there already: it is not replaced.
  const QByteArray saved = ReadAll(copy);
  dialogs.Answer(IDYES);
  dialogs.Answer(IDYES);
  dialogs.Answer(elsewhere.path());
  EXPECT_EQ(controller.OpenRecording(0), 0);
  EXPECT_TRUE(dialogs.MessageTexts().last().startsWith(Str(214) + "\n" + copy + " already exists"))
      << dialogs.MessageTexts().last().toStdString();
  EXPECT_EQ(ReadAll(copy), saved);
}

}  // namespace
