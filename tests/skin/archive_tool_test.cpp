// The archive tool: deflated members under the traditional ZIP encryption
// with the key file's password, and a failed run that leaves the previous
// archive as it was.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include "skin/archive_fixture.h"
#include "skin/res_storage.h"
#include "support/test_paths.h"

namespace {

// Runs the make_archive tool as a separate process on files in a temporary folder and checks what
// it leaves behind. SetUp writes the key file and four member files, and Arguments builds a
// command line that packs them all. One test opens the result with libzip and again through
// ResStorage; the other spoils the arguments in several ways and expects the old archive
// untouched. The tool is found relative to the test binaries, so it must be built first.
QString ArchiveTool() { return QDir(TestBinDir()).filePath("../tools/bin/make_archive"); }

// Returns -1 when the tool does not start, crashes or runs past 30 seconds, so a caller expecting
// failure must check the message too. Standard error comes first in `err`, which stays unchanged
// if the wait fails.
int RunTool(const QStringList& args, QByteArray* err = nullptr) {
  QProcess tool;
  tool.start(ArchiveTool(), args);
  if (!tool.waitForFinished(30000)) return -1;
  if (err) *err = tool.readAllStandardError() + tool.readAllStandardOutput();
  return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

class ArchiveToolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    keyText = fixture::KeyFileText('t');
    keyPath = fixture::WriteFile(root, "ResStorage.key", keyText);
    root.mkpath("bitmaps");
    fixture::WriteFile(root, "cfg.xml", "<cfg><skin0>skin</skin0></cfg>");
    fixture::WriteFile(root, "skin.xml",
                       "<component><item><type>dummy</type><id>10000001</id><location><x>0</x><y>0</y>"
                       "</location><size><width>1</width><height>1</height></size></item></component>");
    fixture::WriteFile(QDir(root.filePath("bitmaps")), "A.bmp", QByteArray(5000, 'a'));
    fixture::WriteFile(QDir(root.filePath("bitmaps")), "b.bmp", QByteArray(10, 'b'));
    out = root.filePath("ResStorage.res");
  }
  QStringList Arguments() const {
    return {"--key", keyPath, "--out", out, "cfg\\cfg.xml=" + root.filePath("cfg.xml"),
            "skin/skin.xml=" + root.filePath("skin.xml"), "--folder", "skin=" + root.filePath("bitmaps")};
  }

  QTemporaryDir dir;
  // Initialised from `dir`, so it has to be declared after it.
  QDir root{dir.path()};
  QByteArray keyText;
  QString keyPath, out;
};

TEST_F(ArchiveToolTest, MembersAreDeflatedAndEncryptedUnderTheDerivedPassword) {
  QByteArray log;
  ASSERT_EQ(RunTool(Arguments(), &log), 0) << log.toStdString();
  EXPECT_FALSE(log.contains(fixture::PasswordOf(keyText))) << "the password is never printed";

  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(out).constData(), ZIP_RDONLY, &error);
  ASSERT_TRUE(archive);
  // Two members named one by one and two from the folder.
  ASSERT_EQ(zip_get_num_entries(archive, 0), 4);
  QStringList names;
  for (zip_uint64_t i = 0; i < 4; ++i) {
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(archive, i, 0, &stat), 0);
    names.append(QString::fromUtf8(stat.name));
    EXPECT_EQ(stat.encryption_method, ZIP_EM_TRAD_PKWARE) << stat.name;
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
  }
  zip_discard(archive);
  EXPECT_EQ(names, QStringList({"cfg\\cfg.xml", "skin/skin.xml", "skin/A.bmp", "skin/b.bmp"}));

  ResStorage storage(out, keyPath);
  ASSERT_TRUE(storage.Load({})) << "the program reads what the tool wrote";
  // Asked for with a backslash and a small a, yet stored as skin/A.bmp: the lookup ignores both
  // differences.
  EXPECT_EQ(storage.ReadMember("skin\\a.bmp"), QByteArray(5000, 'a'));
}

TEST_F(ArchiveToolTest, AFailedRunLeavesThePreviousArchive) {
  fixture::WriteFile(root, "ResStorage.res", "previous archive");
  struct Case {
    const char* what;
    QStringList args;
  };
  const Case cases[] = {
      {"a missing member file", Arguments() << "x.bin=" + root.filePath("missing.bin")},
      {"a missing folder", Arguments() << "--folder" << "y=" + root.filePath("nothing")},
      {"a missing key file", QStringList{"--key", root.filePath("none.key")} + Arguments().mid(2)},
      {"a malformed key file",
       QStringList{"--key", fixture::WriteFile(root, "bad.key", "text=abc\n")} + Arguments().mid(2)},
      {"no members", {"--key", keyPath, "--out", out}},
      {"an unknown argument", Arguments() << "--fast"},
  };
  for (const Case& c : cases) {
    QByteArray log;
    // A crash or timeout also gives a nonzero -1; the message expected next shows that the tool
    // itself reported the failure.
    EXPECT_NE(RunTool(c.args, &log), 0) << c.what;
    EXPECT_TRUE(log.startsWith("make_archive: ")) << c.what << ": " << log.toStdString();
    QFile previous(out);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "previous archive") << c.what;
    EXPECT_FALSE(QFile::exists(out + ".part")) << c.what;
  }
}

}  // namespace
