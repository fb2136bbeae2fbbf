// Reading the files a user or another program may have replaced: only
// regular files, never waiting on a named pipe, never reading past the limit
// of the file's kind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "support/special_files.h"

namespace {

class RegularFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const char* name) const { return QDir(dir.path()).filePath(name); }
  QString Write(const char* name, const QByteArray& content) const {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }
  QTemporaryDir dir;
};

TEST_F(RegularFileTest, OnlyRegularFilesAreReadAndTheRestSayWhatTheyAre) {
  // A named pipe without a writer: a blocking open would wait here for ever.
  ASSERT_TRUE(PutSpecialFile(Path("pipe"), SpecialFile::NamedPipe));
  ASSERT_TRUE(PutSpecialFile(Path("zero"), SpecialFile::DeviceLink));
  const QString text = Write("text", "twelve bytes");
  ASSERT_TRUE(QFile::link(text, Path("link")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  struct Case {
    const char* name;
    const char* error;  // empty: read
  } const cases[] = {
      {"text", ""},
      {"link", ""},  // a link to a regular file is one
      {"missing", "no such file"},
      {"folder", "a folder, not a file"},
      {"pipe", "not a regular file (a named pipe)"},
      {"zero", "not a regular file (a device)"},
  };
  for (const Case& c : cases) {
    QString error;
    const auto content = ReadRegularFile(Path(c.name), 1024, &error);
    EXPECT_EQ(error, QString(c.error)) << c.name;
    EXPECT_EQ(content.has_value(), error.isEmpty()) << c.name;
    if (content) {
      EXPECT_EQ(*content, "twelve bytes") << c.name;
    }
  }
}

TEST_F(RegularFileTest, AFileIsReadUpToItsLimitAndNoFurther) {
  const QString path = Write("twelve", "twelve bytes");
  QString error;
  EXPECT_EQ(ReadRegularFile(path, 12, &error), QByteArray("twelve bytes"));
  EXPECT_FALSE(ReadRegularFile(path, 11, &error));
  EXPECT_EQ(error, "too large (12 bytes; at most 11)");

  // A sparse terabyte is refused by its size, before anything is allocated.
  const QString sparse = Path("sparse");
  ASSERT_TRUE(PutSpecialFile(sparse, SpecialFile::SparseTerabyte));
  EXPECT_FALSE(ReadRegularFile(sparse, 1024 * 1024, &error));
  EXPECT_EQ(error, "too large (1099511627776 bytes; at most 1048576)");

  // A file whose stated size says nothing (0 in /proc) is read to its end,
  // and still only up to the limit.
  const auto status = ReadRegularFile("/proc/self/status", 1024 * 1024, &error);
  ASSERT_TRUE(status) << error.toStdString();
  EXPECT_TRUE(status->startsWith("Name:")) << status->left(40).constData();
  EXPECT_FALSE(ReadRegularFile("/proc/self/status", 16, &error));
  EXPECT_TRUE(error.startsWith("too large")) << error.toStdString();
}

TEST_F(RegularFileTest, AnOpenFileKeepsItsDescriptorUntilReleased) {
  RegularFile file = RegularFile::Open(Write("five", "12345"));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 5);
  EXPECT_TRUE(file.CheckSize(5));
  EXPECT_FALSE(file.CheckSize(4));
  EXPECT_EQ(file.Error(), "too large (5 bytes; at most 4)");
  RegularFile moved = std::move(file);
  EXPECT_FALSE(file.IsOpen());
  const int fd = moved.Release();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(moved.IsOpen());
  char byte = 0;
  EXPECT_EQ(::pread(fd, &byte, 1, 4), 1);
  EXPECT_EQ(byte, '5');
  ::close(fd);
}

}  // namespace
