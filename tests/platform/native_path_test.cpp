// Paths carried as their file system's bytes.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/native_path.h"

namespace {

TEST(NativePath, EveryByteStringComesBackAsItWas) {
  struct Case {
    QByteArray bytes;
    bool text;
    QString shown;
  };
  const Case cases[] = {
      {"card/0101123000012.mp4", true, "card/0101123000012.mp4"},
      {"Fahrt/\xc3\xbc" "ber.mp4", true, QString::fromUtf8("Fahrt/\xc3\xbc" "ber.mp4")},
      {"\xf0\x9f\x9a\x97/x", true, QString::fromUtf8("\xf0\x9f\x9a\x97/x")},
      {"latin1-\xe9t\xe9", false, QString("latin1-\uFFFDt\uFFFD")},
      {"\xff\xfe", false, QString("\uFFFD\uFFFD")},
      {"\xc3", false, QString("\uFFFD")},                // cut sequence
      {"\xc0\xaf", false, QString("\uFFFD\uFFFD")},      // overlong '/'
      {"\xed\xb2\x80", false, QString("\uFFFD\uFFFD\uFFFD")},  // an encoded surrogate
      {"\xf4\x90\x80\x80", false, QString("\uFFFD\uFFFD\uFFFD\uFFFD")},  // above U+10FFFF
      // U+20080, whose second UTF-16 half lies where kept bytes are carried
      {"\xf0\xa0\x82\x80.mp4", true, QString::fromUtf8("\xf0\xa0\x82\x80.mp4")},
      {"\xb2\xf0\xa0\x82\x80\xb2", false, QString::fromUtf8("\xef\xbf\xbd\xf0\xa0\x82\x80\xef\xbf\xbd")},
  };
  for (const Case& c : cases) {
    const QString path = PathFromNative(c.bytes);
    EXPECT_EQ(NativePath(path), c.bytes) << c.bytes.toHex().constData();
    EXPECT_EQ(IsTextPath(path), c.text) << c.bytes.toHex().constData();
    EXPECT_EQ(DisplayPath(path), c.shown) << c.bytes.toHex().constData();
  }
  // All 256 byte values in one name.
  QByteArray all;
  for (int b = 1; b < 256; ++b) all += char(b);
  EXPECT_EQ(NativePath(PathFromNative(all)), all);
}

TEST(NativePath, ANameThatIsNotUtf8OpensByItsBytes) {
  QTemporaryDir dir;
  const QByteArray name = QFile::encodeName(dir.path()) + "/\xe9t\xe9.mp4";
  const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const QString path = PathFromNative(name);
  EXPECT_EQ(::access(NativePath(path).constData(), F_OK), 0);
  EXPECT_NE(::access(QFile::encodeName(DisplayPath(path)).constData(), F_OK), 0) << "the shown text is not the name";
  EXPECT_EQ(AbsoluteCleanPath(path + "/../x/./"), PathFromNative(QFile::encodeName(dir.path()) + "/x"));
}

}  // namespace
