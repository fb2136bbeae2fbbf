// The main view's start with the resource archive: progress in the loading
// dialog, and a damaged or missing archive ending the program with its
// message and exit code 0.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/child_view.h"
#include "app/loading_msg_dlg.h"
#include "platform/scripted_dialogs.h"
#include "skin/archive_fixture.h"
#include "skin/local_strings.h"
#include "skin/skin_components.h"
#include "support/test_paths.h"
#include "support/special_files.h"

namespace {

const char* const kDamaged = "The resource file is damaged!! Please re-install the software.";
// The primary screen the view is built for.
const QSize kScreen(1600, 1000);

class ViewStart : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
  }
  void TearDown() override { UnloadStringBundle(); }
};

TEST_F(ViewStart, TheSkinLoadsWithProgressInTheLoadingDialog) {
  ScriptedDialogs dialogs;
  CChildView view;
  // The archive and its key lie beside the test programs as beside the program.
  ASSERT_TRUE(view.Create(kScreen));
  ASSERT_NE(view.LoadingDialog(), nullptr);
  EXPECT_EQ(view.LoadingDialog()->ProgressText(), LoadLocalString(169, UserUiLanguage()) + " 100%");
  EXPECT_EQ(view.Language(), UserUiLanguage());
  EXPECT_GT(view.Resources().GetRect(skin_component::kFrame).Width(), 0);
  EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(ViewStart, AnUnreadableArchiveEndsTheStartWithItsMessage) {
  ScriptedDialogs dialogs;
  CChildView view;
  view.Resources().SetArchiveFile("/nonexistent/ResStorage.res");
  EXPECT_FALSE(view.Create(kScreen));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList({kDamaged}));
  EXPECT_EQ(view.LoadingDialog(), nullptr) << "the loading dialog is gone";
  EXPECT_EQ(view.Language(), 0);
}

// A skin description that is not whole XML makes the archive damaged, as a
// broken archive does.
TEST_F(ViewStart, ASkinDescriptionThatDoesNotParseEndsTheStartWithItsMessage) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QByteArray key = fixture::KeyFileText('v');
  const QString keyPath = fixture::WriteFile(folder, "ResStorage.key", key);
  const QString archive = folder.filePath("ResStorage.res");
  ASSERT_TRUE(fixture::WriteArchive(archive,
                                    {{"cfg/cfg.xml", "<cfg><skin0>skin</skin0></cfg>"},
                                     {"skin/skin.xml", "<component>" + QByteArray("<a>").repeated(1000)}},
                                    fixture::PasswordOf(key)));
  ScriptedDialogs dialogs;
  CChildView view;
  view.Resources().SetArchiveFile(archive, keyPath);
  EXPECT_FALSE(view.Create(kScreen));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList({kDamaged}));
  EXPECT_TRUE(view.Resources().LoadError().contains("not well-formed XML"))
      << view.Resources().LoadError().toStdString();
}

// Runs the copy of the program in `folder` (offscreen, nobody to answer its
// dialogs) to its end; false, and the program killed, when it did not end.
bool RunAlone(QProcess& process, const QDir& folder, const QString& runtime) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ROAVIX_DIALOGS", "log");
  env.insert("XDG_RUNTIME_DIR", runtime);
  process.setProcessEnvironment(env);
  process.start(folder.filePath("roavix"), {});
  if (process.waitForFinished(30000)) return true;
  process.kill();
  process.waitForFinished(5000);
  return false;
}

// The real program in a folder of its own with a missing or a cut archive.
TEST(ProgramStart, ADamagedArchiveEndsTheProgramWithExitCodeZero) {
  QFile real(TestBinFile("ResStorage.res"));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  const QByteArray cut = real.read(real.size() / 2);
  for (bool present : {false, true}) {
    QTemporaryDir alone, runtime;
    ASSERT_TRUE(alone.isValid() && runtime.isValid());
    const QDir folder(alone.path());
    for (const char* name : {"roavix", "RoavixRes.rcc", "ResStorage.key"})
      ASSERT_TRUE(QFile::copy(TestBinFile(name), folder.filePath(name))) << name;
    if (present) {
      QFile archive(folder.filePath("ResStorage.res"));
      ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
      archive.write(cut);
    }
    QProcess process;
    ASSERT_TRUE(RunAlone(process, folder, runtime.path()));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << (present ? "cut archive" : "no archive");
    EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray("dialog message: ") + kDamaged)) << log.toStdString();
  }
}

// The real program with a named pipe or a link to a device in place of the
// archive's key: it ends at once with the start-up message, and says which
// file and why on stderr.
TEST(ProgramStart, AKeyThatIsNoFileEndsTheStartWithItsMessage) {
  for (SpecialFile kind : {SpecialFile::NamedPipe, SpecialFile::DeviceLink}) {
    QTemporaryDir alone, runtime;
    ASSERT_TRUE(alone.isValid() && runtime.isValid());
    const QDir folder(alone.path());
    for (const char* name : {"roavix", "RoavixRes.rcc", "ResStorage.res"})
      ASSERT_TRUE(QFile::copy(TestBinFile(name), folder.filePath(name))) << name;
    const QString key = folder.filePath("ResStorage.key");
    ASSERT_TRUE(PutSpecialFile(key, kind));
    QProcess process;
    ASSERT_TRUE(RunAlone(process, folder, runtime.path()));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QByteArray("dialog message: ") + kDamaged)) << log.toStdString();
    EXPECT_TRUE(log.contains("the key file " + QFile::encodeName(key) + " gives no password: not a regular file"))
        << log.toStdString();
  }
}

}  // namespace
