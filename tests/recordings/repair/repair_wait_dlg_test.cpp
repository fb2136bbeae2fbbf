// The repair dialog under the offscreen platform: a real repair to its end,
// the close box during a repair, the keys that must not end it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <mutex>

#include "platform/scripted_dialogs.h"
#include "recordings/repair/repair_wait_dlg.h"
#include "recordings/repair/synthetic_recording.h"
#include "skin/controls/picture_ex.h"
#include "skin/local_strings.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class RepairWaitDlgTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("0101123000012.mp4");
  }
  // Runs the dialog modally to its end; the dialog's result.
  static int Run(RepairWaitDlg& dialog) {
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    EXPECT_TRUE(finished.wait(20000));
    return finished.isEmpty() ? -1 : finished.first().first().toInt();
  }
  static void WriteBytes(const std::filesystem::path& to, const Bytes& bytes) {
    std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  }
  QTemporaryDir dir;
  QString path;
};

TEST_F(RepairWaitDlgTest, RepairsAndGivesOk) {
  SyntheticRecording rec;
  for (int g = 0; g < 12; ++g) rec.Group(14);
  rec.WriteTo(path.toStdString());

  // No worker is passed, so the dialog runs its own repair on the file.
  RepairWaitDlg dialog(nullptr, path, kLangJapanese);
  std::vector<int> shown;
  QObject::connect(dialog.Progress(), &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
  EXPECT_EQ(Run(dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.Result(), kRepairDone);
  EXPECT_EQ(dialog.Label()->text(), LoadLocalString(236, kLangJapanese));
  EXPECT_EQ(dialog.Picture()->FrameCount(), 12);
  EXPECT_FALSE(dialog.Picture()->IsAnimating());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  // The backup shows that the file was really repaired and the dialog did not merely report
  // success.
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("original_0101123000012.mp4")));
}

// The file holds 4096 equal bytes and so no sample to find. The single name left at the end shows
// that neither a backup nor a temporary file stayed behind.
TEST_F(RepairWaitDlgTest, NothingToRepairGivesCancel) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  RepairWaitDlg dialog(nullptr, path, kLangEnglish);
  EXPECT_EQ(Run(dialog), QDialog::Rejected);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"0101123000012.mp4"});
}

// A repair that was stopped while it wrote the recording's name (as earlier
// versions did) left half a repaired file there and the recording whole under
// the backup name: the dialog offers to put it back.
class RepairWaitDlgRestore : public RepairWaitDlgTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    RepairWaitDlgTest::SetUp();
    SyntheticRecording rec;
    for (int g = 0; g < 12; ++g) rec.Group(14);
    original = rec.bytes;
    QTemporaryDir other;
    const std::filesystem::path trial = other.filePath("0101123000012.mp4").toStdString();
    rec.WriteTo(trial);
    RepairJob job;
    RepairControl control;
    RepairRecording(trial, job, control);
    ASSERT_EQ(job.result, kRepairDone);
    Bytes half = ReadFileBytes(trial);
    half.resize(job.headerSpace + original.size() / 2);
    WriteBytes(path.toStdString(), half);
    rec.WriteTo(RepairBackupPath(path.toStdString()));
  }
  Bytes original;
};

TEST_P(RepairWaitDlgRestore, AsksAndOnYesPutsTheRecordingBackAndRepairsIt) {
  const int answer = GetParam();
  const Bytes partial = ReadFileBytes(path.toStdString());
  // Has to exist, with its answer set, before the dialog runs, so that the question gets the
  // scripted answer instead of waiting for a user.
  ScriptedDialogs dialogs;
  // GCC 12 takes the variant's unused alternatives for uninitialised here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  dialogs.Answer(answer);
#pragma GCC diagnostic pop
  RepairWaitDlg dialog(nullptr, path, kLangEnglish);
  EXPECT_EQ(Run(dialog), answer == IDYES ? QDialog::Accepted : QDialog::Rejected);
  // An assertion, because the next lines index the first question. Exactly one also means that the
  // second repair after a Yes asks nothing more.
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(dialogs.Questions()[0].text,
            "An earlier repair of 0101123000012.mp4 was stopped; the recording is kept whole as "
            "original_0101123000012.mp4.\n\nPut it back under its own name and repair it again?");
  const std::filesystem::path name = path.toStdString();
  // True for both answers. After No the backup was never moved; after Yes it went back to the
  // recording's name and the new repair kept it as the backup again.
  EXPECT_TRUE(ReadFileBytes(RepairBackupPath(name)) == original);
  if (answer == IDYES) {
    EXPECT_EQ(dialog.Result(), kRepairDone);
    EXPECT_TRUE(IsFinishedRecording(name));
  } else {
    EXPECT_TRUE(ReadFileBytes(name) == partial);
  }
}

// The braces make the parameters plain int, the type the fixture takes.
INSTANTIATE_TEST_SUITE_P(Answers, RepairWaitDlgRestore, testing::Values(int{IDYES}, int{IDNO}),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

// Another device's unfinished MP4 under the recording's name (its 'mdat'
// has a 64-bit size) is no part of the backup: no restore is offered and
// neither file changes.
TEST_F(RepairWaitDlgTest, ForeignFileBesideABackupIsNotOfferedForRestore) {
  SyntheticRecording rec;
  for (int g = 0; g < 12; ++g) rec.Group(14);
  rec.WriteTo(RepairBackupPath(path.toStdString()));
  Bytes foreign = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0,
                   'i', 's', 'o', 'm', 'm', 'p', '4', '1', 0, 0, 0, 1, 'm', 'd', 'a', 't',
                   0, 0, 0, 0, 0, 0, 0xa6, 0xf4};
  foreign.resize(42788, 0x47);
  WriteBytes(path.toStdString(), foreign);
  ScriptedDialogs dialogs;
  RepairWaitDlg dialog(nullptr, path, kLangEnglish);
  EXPECT_EQ(Run(dialog), QDialog::Rejected);
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_TRUE(ReadFileBytes(path.toStdString()) == foreign);
  EXPECT_TRUE(ReadFileBytes(RepairBackupPath(path.toStdString())) == rec.bytes);
}

// A worker that runs until it is told to stop, as a long repair does.
struct BlockingWorker {
  // Guards running, which the worker sets and the test waits for.
  std::mutex lock;
  std::condition_variable wake;
  bool running = false;
  // Written without the lock. The tests read it only after closing or destroying the dialog, which
  // must have waited for the worker by then.
  bool sawCancel = false;

  // The returned function keeps a pointer to this object, so the object must outlive the dialog.
  // The tests declare it first, which destroys it last.
  RepairWaitDlg::Worker Make() {
    return [this](const std::filesystem::path&, RepairJob& job, RepairProgress& progress, std::time_t) {
      // Reported before running is set, so once WaitRunning returns the 40 is on its way to the
      // bar.
      progress.SetProgress(40);
      {
        // The inner block releases the lock before the notification, so the woken thread can take
        // it at once.
        std::lock_guard<std::mutex> hold(lock);
        running = true;
      }
      wake.notify_all();
      while (!progress.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      sawCancel = true;
      job.cancelled = true;
    };
  }
  void WaitRunning() {
    std::unique_lock<std::mutex> hold(lock);
    // The condition is checked before sleeping, so a worker that started earlier is not missed.
    // This blocks the calling thread without handling events, so open() alone must get the worker
    // going.
    wake.wait(hold, [this] { return running; });
  }
};

TEST_F(RepairWaitDlgTest, EnterAndEscapeDoNothingAndTheCloseBoxCancels) {
  BlockingWorker worker;
  RepairWaitDlg dialog(nullptr, path, kLangEnglish, worker.Make());
  QSignalSpy finished(&dialog, &QDialog::finished);
  dialog.open();
  worker.WaitRunning();
  // The value comes from the worker's thread, so this keeps handling events until the bar shows
  // it.
  QTRY_COMPARE(dialog.Progress()->value(), 40);
  EXPECT_TRUE(dialog.Picture()->IsAnimating());

  // A plain QDialog rejects on Escape and lets Return or the keypad's Enter press its default
  // button.
  for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
  // Gives a delayed close time to happen before the test claims that nothing did.
  QTest::qWait(150);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(finished.isEmpty());

  dialog.close();  // the close box
  // No events are handled between close() and this check, so close() itself has to end the dialog.
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
  EXPECT_TRUE(worker.sawCancel);
  EXPECT_FALSE(dialog.Picture()->IsAnimating());
}

// The inner block destroys the dialog while its worker still runs. The worker's loop ends only on
// a cancel request, so the destructor has to ask for one and wait until the worker has seen it.
TEST_F(RepairWaitDlgTest, DestroyingTheDialogStopsTheWorker) {
  BlockingWorker worker;
  {
    RepairWaitDlg dialog(nullptr, path, kLangEnglish, worker.Make());
    dialog.open();
    worker.WaitRunning();
  }
  EXPECT_TRUE(worker.sawCancel);
}

}  // namespace
