// Saving, printing and defogging the picture on screen, against a scripted
// player and against the real engine on a real recording.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/playback/engine_player.h"
#include "app/playback/scripted_player.h"
#include "app/snapshot/snapshot_controller.h"
#include "app/snapshot/snapshot_menu.h"
#include "app/snapshot/view_snapshot.h"
#include "imagetools/defog_dlg.h"
#include "skin/archive_key.h"
#include "skin/res_storage.h"
#include "engine/engine_test_support.h"
#include "imagetools/print_bitmap.h"
#include "platform/scripted_dialogs.h"
#include "skin/local_strings.h"
#include "support/built_skin.h"
#include "support/test_files.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

// One log of what the neighbours were asked, in order.
struct CallLog {
  // Only TestHost writes here. The scripted player keeps a calls list of its own, so a pause made
  // straight on the player would not show up as "Pause" in this log.
  QStringList calls;
};

class TestHost : public ISnapshotHost {
 public:
  TestHost(IPlayer& player, CallLog& log) : player(player), log(log) {}
  void Pause() override {
    log.calls << "Pause";
    player.Pause();
  }
  void LeaveFullScreen() override { log.calls << "LeaveFullScreen"; }
  void PrintPicture(const QImage& picture) override {
    log.calls << "Print";
    PrintBitmap(nullptr, picture, kLangEnglish);
  }
  void ShowDefog(const QImage& picture) override {
    log.calls << "Defog";
    defogPicture = picture;
  }
  QImage defogPicture;

 private:
  IPlayer& player;
  CallLog& log;
};

// The scripted dialogs, with something done right after the save dialog's
// answer (the recording closed, a file made under the chosen name).
class DialogsWithAfterSave : public Dialogs {
 public:
  ScriptedDialogs script;
  // Unset by default. Once set it runs after each later save dialog too, until it is replaced, so
  // a hook meant for one name has to compare the answer itself.
  std::function<void(const QString& answer)> afterSave;

  int MessageBox(const QString& text, MessageButtons buttons, QWidget* owner) override {
    return script.MessageBox(text, buttons, owner);
  }
  QString BrowseFolder(const QString& title, QWidget* owner, const QString& start) override {
    return script.BrowseFolder(title, owner, start);
  }
  QStringList OpenFiles(const QString& filter, QWidget* owner, const QString& start) override {
    return script.OpenFiles(filter, owner, start);
  }
  QString SaveFile(const QString& filter, const QString& initialName, const QString& suffix,
                   QWidget* owner) override {
    const QString answer = script.SaveFile(filter, initialName, suffix, owner);
    if (afterSave) afterSave(answer);
    return answer;
  }
  bool Print(QPrinter& printer, QWidget* owner) override { return script.Print(printer, owner); }
};

// Builds the message a test expects: with the path /t/a.png it is the string, then " (/t/a.png)";
// without a path it is the string alone. The string bundle has to be loaded by then.
QString Text(int number, const QString& path = {}) {
  const QString text = LoadLocalString(number, kLangEnglish);
  return path.isEmpty() ? text : text + " (" + path + ")";
}

// The members are public because the arrange functions in RefusalsAreToldAndWriteNothing reach
// them through a Snapshot reference, which protected access would not allow from a derived test
// class.
class Snapshot : public testing::Test {
 public:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }
  static void TearDownTestSuite() { UnloadStringBundle(); }

  // Every test starts with a recording open and playing, so a later IsPaused() can only come from
  // what the test did. The fill colour is the one the defog test reads back.
  void SetUp() override {
    player.picture.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(player.Open("/card/", "0101090000012.mp4"));
    player.Play();
    player.calls.clear();
  }

  QStringList Kinds() const {
    QStringList kinds;
    for (const DialogQuestion& q : dialogs.script.Questions())
      kinds << (q.kind == DialogQuestion::Kind::SaveFile  ? "save"
                : q.kind == DialogQuestion::Kind::Message ? "message"
                : q.kind == DialogQuestion::Kind::Print   ? "print"
                                                          : "other");
    return kinds;
  }

  // The order of these members matters. The host takes references to the player and the log, and
  // the controller is given the player, the host and the dialogs, so each must be constructed
  // before its user and destroyed after it.
  CallLog log;
  ScriptedPlayer player;
  TestHost host{player, log};
  DialogsWithAfterSave dialogs;
  SnapshotController snapshot{player, host, dialogs, nullptr, kLangEnglish};
  QTemporaryDir dir;
};

TEST_F(Snapshot, AnExistingNameIsRefusedAndAskedAgainCancelSavesNothing) {
  const QString taken = dir.filePath("taken.jpg");
  Put(taken, "an earlier picture");
  dialogs.script.Answer(taken);
  dialogs.script.Answer(IDOK);
  snapshot.OnCommand(ID_SAVE_SNAPSHOT);

  EXPECT_EQ(Kinds(), (QStringList{"save", "message", "save"}));
  const DialogQuestion& ask = dialogs.script.Questions()[0];
  EXPECT_EQ(ask.filter, "JPEG File (*.jpg)|*.jpg|Bitmap File (*.bmp)|*.bmp|PNG File (*.png)|*.png||");
  // No name to suggest: the dialog opens in the start folder; after the
  // refusal it comes back at the refused name, its folder and type kept.
  EXPECT_EQ(ask.initialName, snapshot.StartFolder() + "/");
  EXPECT_EQ(dialogs.script.Questions()[2].initialName, taken);
  EXPECT_EQ(ask.defaultSuffix, "jpg");
  EXPECT_EQ(dialogs.script.MessageTexts(), QStringList{Text(205, taken)});
  EXPECT_EQ(Bytes(taken), "an earlier picture");
  EXPECT_EQ(Entries(dir), QStringList{"taken.jpg"});
  EXPECT_TRUE(dialogs.script.Mismatches().isEmpty());
}

TEST_F(Snapshot, TheDialogSuggestsTheRecordingAndSecondInTheLastPicturesFolder) {
  struct Case {
    const char* recording;
    std::int64_t positionUs;
    const char* name;
  };
  const Case cases[] = {
      {"/card/0101090000012.mp4", 42500000, "0101090000012_0m42s.jpg"},
      {"20140101_090130.avi", 125000000, "20140101_090130_2m05s.jpg"},
      {"/card/0101090000012.mp4", -1, "0101090000012_0m00s.jpg"},
      {"", 1000000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotFileName(c.recording, c.positionUs), c.name) << c.recording;

  snapshot.SetPictureName([] { return QString("0101090000012_0m42s.jpg"); });
  snapshot.SetFolder(dir.filePath("gone"));  // a folder that went: the pictures folder instead
  EXPECT_NE(snapshot.StartFolder(), dir.filePath("gone"));
  QStringList savedIn;
  snapshot.onSavedIn = [&](const QString& folder) { savedIn << folder; };
  QDir(dir.path()).mkdir("shots");
  dialogs.script.Answer(dir.filePath("shots/first.png"));
  snapshot.SaveSnapshot();
  EXPECT_EQ(savedIn, QStringList{dir.filePath("shots")});
  dialogs.script.Answer(QString());  // cancelled
  snapshot.SaveSnapshot();
  EXPECT_EQ(dialogs.script.Questions().back().initialName, dir.filePath("shots/0101090000012_0m42s.jpg"));
  EXPECT_EQ(savedIn.size(), 1);
}

TEST_F(Snapshot, SavesByExtensionAtTheSurfaceSizeAndStaysPaused) {
  struct Case {
    const char* answer;
    const char* written;
    QByteArray format;
  };
  // "shot" has no extension and gets the default one, so shot.jpg is written; the other two names
  // are kept as they are.
  const Case cases[] = {{"shot", "shot.jpg", "jpeg"}, {"b.bmp", "b.bmp", "bmp"}, {"p.png", "p.png", "png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The round before left the player paused. Without playing again, the check for the pause
    // would pass even if this save had not paused.
    player.Play();
    dialogs.script.Answer(dir.filePath(c.answer));
    snapshot.SaveSnapshot();
    EXPECT_TRUE(player.IsPaused());
    QImageReader reader(dir.filePath(c.written));
    // The format is told from the file's bytes, not its name, so a JPEG written under the name
    // p.png would fail here.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_EQ(reader.size(), QSize(1280, 720));
  }
  EXPECT_EQ(Entries(dir), (QStringList{"b.bmp", "p.png", "shot.jpg"}));
  EXPECT_TRUE(dialogs.script.MessageTexts().isEmpty());
}

TEST_F(Snapshot, RefusalsAreToldAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(Snapshot&)> arrange;
    const char* answer;
    // The number of the expected message. With withPath set, the path must follow it in brackets,
    // as Text() writes it.
    int string;
    bool withPath;
  };
  const Case cases[] = {
      {"an extension no writer claims", [](Snapshot&) {}, "notes.txt", 240, true},
      {"an empty capture", [](Snapshot& s) { s.player.picture = QImage(); }, "empty.png", 227, false},
      {"a folder that does not exist", [](Snapshot&) {}, "missing/x.png", 241, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case with the empty capture replaces the picture with a null one, so each round begins
    // with a fresh full-size picture; otherwise the next case would fail for the wrong reason.
    player.picture = QImage(1280, 720, QImage::Format_RGB32);
    player.picture.fill(Qt::gray);
    c.arrange(*this);
    const QString path = dir.filePath(c.answer);
    dialogs.script.Answer(path);
    dialogs.script.Answer(IDOK);
    snapshot.SaveSnapshot();
    ASSERT_FALSE(dialogs.script.MessageTexts().isEmpty());
    // Messages add up over the rounds, so only the last one belongs to this case. Only its
    // beginning is compared, which leaves room for further detail after the path.
    EXPECT_TRUE(dialogs.script.MessageTexts().last().startsWith(Text(c.string, c.withPath ? path : QString())))
        << dialogs.script.MessageTexts().last().toStdString();
    EXPECT_EQ(dialogs.script.PendingAnswers(), 0u) << "no second dialog";
    EXPECT_TRUE(Entries(dir).isEmpty());
  }
}

TEST_F(Snapshot, AFileThatAppearsAfterTheAnswerIsNeverTouched) {
  // Made right after the dialog's answer: refused before anything is written.
  const QString early = dir.filePath("early.png");
  // The hook stays set for the second half of the test, where it must not create late.png at the
  // dialog's answer; hence the comparison with the early name.
  dialogs.afterSave = [&](const QString& answer) {
    if (answer == early) Put(answer, "made after the answer");
  };
  dialogs.script.Answer(early);
  dialogs.script.Answer(IDOK);
  snapshot.SaveSnapshot();
  EXPECT_EQ(Bytes(early), "made after the answer");
  EXPECT_EQ(dialogs.script.MessageTexts(), QStringList{Text(205, early)});

  // Made while the picture is being written: the file that came first wins
  // and the dialog comes again.
  const QString late = dir.filePath("late.png");
  const QString other = dir.filePath("other.png");
  // If the hook runs again for other.png, late.png is already there and it does nothing, so the
  // second attempt can succeed.
  snapshot.SetBeforeNamingHook([&] {
    if (!QFile::exists(late)) Put(late, "made during the write");
  });
  // Three answers this time: the name that will be lost, OK for the refusal, and a new name for
  // the dialog that comes again.
  dialogs.script.Answer(late);
  dialogs.script.Answer(IDOK);
  dialogs.script.Answer(other);
  snapshot.SaveSnapshot();
  EXPECT_EQ(Bytes(late), "made during the write");
  EXPECT_EQ(dialogs.script.MessageTexts().last(), Text(205, late));
  EXPECT_EQ(QImage(other).size(), QSize(1280, 720));
  EXPECT_EQ(Entries(dir), (QStringList{"early.png", "late.png", "other.png"})) << "no leftovers";
}

TEST_F(Snapshot, NothingIsSavedWhenTheRecordingClosesDuringTheDialog) {
  // Even a name that exists ends the save without a word.
  const QString taken = dir.filePath("taken.png");
  Put(taken, "kept");
  for (const QString& answer : {dir.filePath("x.png"), taken}) {
    // The hook closed the recording in the round before, so each round opens it again.
    ASSERT_TRUE(player.Open("/card/", "0101090000012.mp4"));
    // Closes the recording while the controller is still waiting for the answer. For taken.png
    // this also fixes the order of the checks: if the existing name were looked at first, a
    // refusal would be shown.
    dialogs.afterSave = [&](const QString&) { player.Close(); };
    dialogs.script.Answer(answer);
    snapshot.SaveSnapshot();
  }
  EXPECT_EQ(Entries(dir), QStringList{"taken.png"});
  EXPECT_TRUE(dialogs.script.MessageTexts().isEmpty());
  EXPECT_EQ(dialogs.script.Questions().size(), 2u) << "one dialog each";
}

TEST_F(Snapshot, WithNothingOpen) {
  player.Close();
  log.calls.clear();
  EXPECT_FALSE(snapshot.CanShowMenu());
  snapshot.SaveSnapshot();
  EXPECT_TRUE(dialogs.script.Questions().empty()) << "saving does nothing";
  EXPECT_TRUE(log.calls.isEmpty());
  // Unlike saving, printing asks the host to pause before it finds that there is nothing to print,
  // and then it ends without a message.
  snapshot.PrintSnapshot();
  EXPECT_EQ(log.calls, QStringList{"Pause"}) << "printing pauses in any case";
  EXPECT_TRUE(dialogs.script.Questions().empty());
  // The log still holds only the pause from printing, so defog gives its message before it asks
  // the host for anything. With a recording open but an empty capture, full screen is left and
  // playback paused first, as the next test expects.
  snapshot.OpenDefog();
  EXPECT_EQ(dialogs.script.MessageTexts(), QStringList{Text(227)});
  EXPECT_EQ(log.calls, QStringList{"Pause"}) << "no full screen change, no defog dialog";
}

TEST_F(Snapshot, DefogLeavesFullScreenPausesThenShowsThePicture) {
  snapshot.OpenDefog();
  EXPECT_EQ(log.calls, (QStringList{"LeaveFullScreen", "Pause", "Defog"}));
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(host.defogPicture.size(), QSize(1280, 720));
  EXPECT_EQ(host.defogPicture.pixel(10, 10), qRgb(40, 90, 160));

  // An empty capture is told and opens nothing; printing it prints nothing.
  log.calls.clear();
  // A null picture while the recording stays open. In the log below, the first two calls come from
  // defog and the last pause from printing; each of the two then gives the same message.
  player.picture = QImage();
  snapshot.OpenDefog();
  snapshot.PrintSnapshot();
  EXPECT_EQ(log.calls, (QStringList{"LeaveFullScreen", "Pause", "Pause"}));
  EXPECT_EQ(dialogs.script.MessageTexts(), (QStringList{Text(227), Text(227)}));
}

TEST_F(Snapshot, PrintsOneLandscapePageAndPauses) {
  const QString pdf = dir.filePath("snapshot.pdf");
  dialogs.script.Answer(ScriptedDialogs::PrintAnswer([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
  }));
  snapshot.OnCommand(ID_PRINT_SNAPSHOT);
  EXPECT_EQ(log.calls, (QStringList{"Pause", "Print"}));
  EXPECT_TRUE(player.IsPaused());
  const QString missing = MissingProgram("pdfinfo");
  ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
  const ProcessRun info = RunProgram("pdfinfo", {pdf}, 60000);
  ASSERT_NE(info.exitCode, -1) << info.err.constData();
  const QString text = QString::fromLocal8Bit(info.out);
  EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
  const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(text);
  ASSERT_TRUE(size.hasMatch());
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

TEST_F(Snapshot, TheMenuOffersSaveAndPrint) {
  EXPECT_TRUE(snapshot.CanShowMenu());
  std::unique_ptr<QMenu> menu(BuildSnapshotMenu(nullptr, kLangEnglish));
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Save picture...");
  EXPECT_EQ(menu->actions()[0]->data().toInt(), ID_SAVE_SNAPSHOT);
  EXPECT_EQ(menu->actions()[1]->text(), "Print picture...");
  EXPECT_EQ(menu->actions()[1]->data().toInt(), ID_PRINT_SNAPSHOT);
  EXPECT_FALSE(snapshot.OnCommand(ID_SNAPSHOT_MENU));
}

// The real engine: a 640 x 360 recording playing, saved as the 1280 x 720
// picture of the video surface, and paused for good.
class SnapshotOnTheEngine : public EngineSuite {
 protected:
  // SDL reads the driver's name when its audio starts, so the variable is set before the engine's
  // own set-up. The last argument, 0, keeps a driver already chosen in the environment. This
  // function hides the one in the base class, which is why that one is called by name.
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    EngineSuite::SetUpTestSuite();
    ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
  }
  static void TearDownTestSuite() {
    UnloadStringBundle();
    EngineSuite::TearDownTestSuite();
  }
};

TEST_F(SnapshotOnTheEngine, APngIsTheSurfaceSizeAndPlaybackStaysPaused) {
  EnginePlayer player;
  CallLog log;
  TestHost host(player, log);
  ScriptedDialogs dialogs;
  SnapshotController snapshot(player, host, dialogs, nullptr, kLangEnglish);
  const QFileInfo recording(FixtureFile("tone.mp4"));
  ASSERT_TRUE(recording.exists());
  player.ResetSlots();
  // The folder and the file name are passed separately. absolutePath() has no slash at its end, so
  // one is added.
  ASSERT_TRUE(player.Open(recording.absolutePath() + '/', QFile::encodeName(recording.fileName())));
  player.SetShowOnPrimary(true);
  // Waits for more than three pictures, so that playback is really running and there is something
  // to capture. The check after it makes sure that the later pause comes from the save.
  ASSERT_TRUE(WaitUntil([&] { return Renderer()->ShownCount() > 3; }, 10000));
  ASSERT_FALSE(player.IsPaused());

  QTemporaryDir dir;
  const QString path = dir.filePath("moment.png");
  dialogs.Answer(path);
  snapshot.SaveSnapshot();
  EXPECT_TRUE(player.IsPaused());
  const QImage saved(path);
  EXPECT_EQ(saved.size(), QSize(1280, 720));
  // Read right after the save and compared again after the wait: if playback went on, or resumed
  // when the save was done, the position would have moved.
  const std::int64_t at = player.PositionUs();
  WaitQuiet([] { return Renderer()->ShownCount(); }, 300);
  EXPECT_TRUE(player.IsPaused());
  EXPECT_EQ(player.PositionUs(), at) << "still paused";
  player.Close();
}

}  // namespace

namespace {

// The view's side: the menu and the defog dialog on the built skin.
class ViewSnapshotTest : public BuiltSkinTest {
 protected:
  void SetUp() override {
    player.picture.fill(qRgb(200, 120, 40));
    defog.setAttribute(Qt::WA_DontShowOnScreen);
  }

  QStringList calls;
  ScriptedPlayer player;
  ScriptedDialogs dialogs;
  DefogDlg defog{nullptr, *storage, kLangEnglish, dialogs};
  // The view's part is passed in as two functions that log to calls. They and the references to
  // the player, the dialogs and the defog dialog need those members declared first.
  ViewSnapshot snapshot{nullptr, player, [this] { calls << "Pause"; player.Pause(); },
                        [this] { calls << "LeaveFullScreen"; }, defog, dialogs, kLangEnglish};
};

TEST_F(ViewSnapshotTest, TheMenuOpensOnlyWithARecordingAndRunsTheChosenItem) {
  int menusShown = 0;
  auto choose = [&](int item) {
    // ShowSnapshotMenu returns only after the menu has closed, so the choice is queued beforehand
    // and the timer fires inside the menu's own event loop. The item is captured by value because
    // the parameter is gone by then.
    QTimer::singleShot(0, [&menusShown, item] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        ++menusShown;
        menu->setActiveAction(menu->actions()[item]);
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
  };
  choose(1);
  snapshot.ShowSnapshotMenu(QPoint(10, 10));
  // No menu ran an event loop, so the queued choice is still waiting. It is run here, finds no
  // popup and does nothing; left in the queue, it would act on the next menu.
  QCoreApplication::processEvents();
  EXPECT_EQ(menusShown, 0) << "nothing open: no menu";

  ASSERT_TRUE(player.Open("/card/", "0101090000012.mp4"));
  // Item 1 is the print item and item 0 the save item, in the order BuildSnapshotMenu adds them.
  choose(1);
  snapshot.ShowSnapshotMenu(QPoint(10, 10));
  EXPECT_EQ(menusShown, 1);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].kind, DialogQuestion::Kind::Print) << "the print item prints";
  choose(0);
  snapshot.ShowSnapshotMenu(QPoint(10, 10));
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Questions()[1].kind, DialogQuestion::Kind::SaveFile) << "the save item saves";
}

TEST_F(ViewSnapshotTest, DefogShowsThePictureOnTopFitted) {
  ASSERT_TRUE(player.Open("/card/", "0101090000012.mp4"));
  snapshot.OpenDefog();
  EXPECT_EQ(calls, (QStringList{"LeaveFullScreen", "Pause"}));
  EXPECT_TRUE(defog.isVisible());
  EXPECT_TRUE(defog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(defog.SourceImage().size(), QSize(1280, 720));
  EXPECT_EQ(defog.SourceImage().pixel(5, 5), qRgb(200, 120, 40));
  EXPECT_DOUBLE_EQ(defog.View().zoom, 784.0 / 1280);
}

}  // namespace
