// Reading the resource archive: an archive made by Info-ZIP's zip with the
// derived password, member lookup, a wrong password, a missing archive, and
// files that are no archive or key in their place.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "skin/archive_fixture.h"
#include "skin/res_archive.h"
#include "skin/res_storage.h"
#include "support/special_files.h"
#include "support/test_process.h"

namespace {

class InfoZipArchive : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    keyText = fixture::KeyFileText('m');
    keyPath = fixture::WriteFile(root, "ResStorage.key", keyText);
    otherKeyPath = fixture::WriteFile(root, "other.key", fixture::KeyFileText('n'));
    // The members, as files; the second is named with a backslash, which
    // Info-ZIP stores as it is.
    ASSERT_TRUE(root.mkpath("in/cfg"));
    const QDir in(root.filePath("in"));
    fixture::WriteFile(in, "cfg/cfg.xml", config);
    fixture::WriteFile(in, "skin\\skin.xml", description);
    fixture::WriteFile(in, "stored.bin", QByteArray(3000, 'x'));
    archivePath = root.filePath("ResStorage.res");
    const QString missing = MissingProgram("zip");
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    QProcess zip;
    zip.setWorkingDirectory(in.path());
    zip.start("zip", {"-q", "-X", "-P", QString::fromLatin1(fixture::PasswordOf(keyText)),
                      archivePath, "cfg/cfg.xml", "skin\\skin.xml"});
    ASSERT_TRUE(zip.waitForFinished(20000)) << "zip did not run";
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    // One member stored without compression (still encrypted).
    zip.start("zip", {"-q", "-X", "-0", "-P", QString::fromLatin1(fixture::PasswordOf(keyText)),
                      archivePath, "stored.bin"});
    ASSERT_TRUE(zip.waitForFinished(20000));
    ASSERT_EQ(zip.exitCode(), 0);
  }

  QTemporaryDir dir;
  QByteArray keyText;
  QString keyPath, otherKeyPath, archivePath;
  const QByteArray config = "<cfg><skin0>skin</skin0></cfg>";
  const QByteArray description =
      "<component><item><type>counter</type><counter>1</counter></item>"
      "<item><type>dummy</type><id>10000001</id><location><x>0</x><y>0</y></location><size><width>1</width><height>1</height></size></item></component>";
};

TEST_F(InfoZipArchive, EveryMemberReadsBackWithTheDerivedPassword) {
  ResStorage storage(archivePath, keyPath);
  // An empty callback is allowed: Load then has nobody to report its texts to.
  ASSERT_TRUE(storage.Load({}));
  EXPECT_EQ(storage.ReadMember("cfg\\cfg.xml"), config);
  EXPECT_EQ(storage.ReadMember("skin\\skin.xml"), description);
  EXPECT_EQ(storage.ReadMember("stored.bin"), QByteArray(3000, 'x'));
}

TEST_F(InfoZipArchive, NamesMatchInAnyCaseAndWithEitherSeparator) {
  ResStorage storage(archivePath, keyPath);
  ASSERT_TRUE(storage.Load({}));
  for (const char* name : {"cfg/cfg.xml", "CFG\\Cfg.XML", "skin/skin.xml", "SKIN/SKIN.XML",
                           "Stored.Bin"})
    EXPECT_TRUE(storage.ReadMember(name)) << name;
  // The whole name has to match: a missing directory, a missing last letter, a leading separator
  // or a directory alone finds nothing.
  for (const char* name : {"cfg.xml", "cfg\\cfg.xm", "\\cfg\\cfg.xml", "skin/"})
    EXPECT_FALSE(storage.ReadMember(name)) << name;
}

TEST_F(InfoZipArchive, AWrongPasswordFailsEveryExtraction) {
  ResStorage storage(archivePath, otherKeyPath);
  // ZIP encryption covers the data of the members but not the directory. The archive therefore
  // opens, and below a member can be found and its size read without the password, while
  // extracting it fails.
  EXPECT_FALSE(storage.Load({}));
  EXPECT_TRUE(storage.IsOpen()) << "the archive itself opened";
  EXPECT_FALSE(storage.ReadMember("cfg\\cfg.xml"));
  EXPECT_FALSE(storage.ReadMember("stored.bin"));

  // The same through the reader, also without any password.
  auto archive = ResArchive::Open(archivePath);
  ASSERT_TRUE(archive);
  const auto index = archive->Find("cfg/cfg.xml");
  ASSERT_TRUE(index);
  EXPECT_EQ(archive->UncompressedSize(*index), static_cast<std::uint64_t>(config.size()));
  EXPECT_FALSE(archive->Extract(*index));
  archive->SetPassword("not the password");
  EXPECT_FALSE(archive->Extract(*index));
  // The password can be changed on an open archive, and the failed attempts before do not spoil
  // the extraction that follows.
  archive->SetPassword(fixture::PasswordOf(keyText));
  EXPECT_EQ(archive->Extract(*index), config);
}

// A named pipe, a device or a sparse giant in place of the archive or of
// its key: Load refuses at once, naming the file and what it is.
TEST_F(InfoZipArchive, SpecialFilesInPlaceOfTheArchiveOrItsKeyAreRefusedByName) {
  const QDir root(dir.path());
  const QString pipe = root.filePath("pipe"), zero = root.filePath("zero"), giant = root.filePath("giant");
  ASSERT_TRUE(PutSpecialFile(pipe, SpecialFile::NamedPipe));
  ASSERT_TRUE(PutSpecialFile(zero, SpecialFile::DeviceLink));
  ASSERT_TRUE(PutSpecialFile(giant, SpecialFile::SparseTerabyte));
  struct Case {
    QString archive, key;
    QString named;
    const char* reason;
  } const cases[] = {
      {pipe, keyPath, pipe, "not a regular file (a named pipe)"},
      {giant, keyPath, giant, "too large"},
      {archivePath, pipe, pipe, "not a regular file (a named pipe)"},
      {archivePath, zero, zero, "not a regular file (a device)"},
      {archivePath, giant, giant, "too large"},
      {archivePath, root.filePath("missing.key"), root.filePath("missing.key"), "no such file"},
      {archivePath, root.filePath("in/cfg/cfg.xml"), root.filePath("in/cfg/cfg.xml"), "not a key file"},
  };
  for (const Case& c : cases) {
    ResStorage storage(c.archive, c.key);
    EXPECT_FALSE(storage.Load({})) << c.named.toStdString();
    EXPECT_FALSE(storage.IsOpen()) << c.named.toStdString();
    const QString error = storage.LoadError();
    EXPECT_TRUE(error.contains(c.named) && error.contains(c.reason)) << error.toStdString();
  }
}

TEST(ResStorageClosed, AMissingOrUnreadableArchiveGivesNothing) {
  QTemporaryDir dir;
  const QDir root(dir.path());
  const QString key = fixture::WriteFile(root, "k.key", fixture::KeyFileText('a'));
  const QString notZip = fixture::WriteFile(root, "ResStorage.res", "this is not a ZIP archive");
  // Two ways to fail, a path with no file and a file that is no ZIP. The key file is good in both,
  // so the archive alone is the cause.
  for (const QString& path : {root.filePath("missing.res"), notZip}) {
    ResStorage storage(path, key);
    int texts = 0;
    EXPECT_FALSE(storage.Load([&texts](const QString&) { ++texts; }));
    EXPECT_EQ(texts, 0) << "nothing is reported before the archive is open";
    EXPECT_FALSE(storage.IsOpen());
    // A storage that did not open can still be asked for anything: it answers with empty values,
    // and the language is 1033, the same that UiLanguageForLocale gives for an unsupported locale.
    EXPECT_TRUE(storage.LoadedArchivePath().isEmpty());
    EXPECT_FALSE(storage.ReadMember("cfg\\cfg.xml"));
    EXPECT_TRUE(storage.LoadBitmap("a.bmp").isNull());
    EXPECT_FALSE(storage.GetImages(0x10000002));
    EXPECT_TRUE(storage.GetRect(0x10000002).IsNull());
    EXPECT_EQ(storage.UiLanguage(), 1033);
  }
}

}  // namespace
