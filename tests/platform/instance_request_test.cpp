#include "platform/instance_request.h"

#include <gtest/gtest.h>

#include "platform/native_path.h"

namespace {

using Kind = InstanceRequest::Kind;

TEST(InstanceRequest, WholeBeginningsAndForeignBytes) {
  struct Case {
    QByteArray received;
    Kind kind;
    QStringList paths;
  } cases[] = {
      {"raise\n", Kind::Whole, {}},
      {"open\n/a/b.mp4\n/c%20d/e\n\n", Kind::Whole, {"/a/b.mp4", "/c d/e"}},
      {"open\n\n", Kind::Whole, {}},
      {"", Kind::Incomplete, {}},
      {"rai", Kind::Incomplete, {}},
      {"open\n/a/b.mp4\n", Kind::Incomplete, {}},
      {"open", Kind::Incomplete, {}},
      {"raise\nmore", Kind::Invalid, {}},
      {"GET / HTTP/1.0\r\n\r\n", Kind::Invalid, {}},
      {"opeN\n\n", Kind::Invalid, {}},
      {"open\n" + QByteArray(kMaxInstanceRequestBytes, 'a'), Kind::Invalid, {}},
  };
  for (const Case& c : cases) {
    const InstanceRequest request = ParseInstanceRequest(c.received);
    EXPECT_EQ(request.kind, c.kind) << c.received.left(40).toStdString();
    EXPECT_EQ(request.paths, c.paths) << c.received.left(40).toStdString();
  }
}

TEST(InstanceRequest, PathsGoThereAndBackUnchanged) {
  const QStringList paths = {"/media/card/DCIM", "/tmp/a b/0101123000012.mp4", "/tmp/line\nbreak.avi",
                             "/tmp/100%/x\n\n.mp4", QString::fromUtf8("/home/\xe5\xa4\xaa\xe9\x83\x8e/x.mp4"),
                             // a name that is not UTF-8 keeps its bytes
                             PathFromNative(QByteArray("/card/\xff\xfe" "0101123000012.mp4"))};
  const QByteArray encoded = EncodeInstanceRequest(paths);
  EXPECT_EQ(ParseInstanceRequest(encoded).paths, paths);
  EXPECT_EQ(NativePath(ParseInstanceRequest(encoded).paths.back()), "/card/\xff\xfe" "0101123000012.mp4");
  EXPECT_EQ(ParseInstanceRequest(encoded).kind, Kind::Whole);
  // Every beginning of it asks for more.
  for (qsizetype n = 0; n < encoded.size(); ++n)
    EXPECT_EQ(ParseInstanceRequest(encoded.left(n)).kind, Kind::Incomplete) << n;
  EXPECT_EQ(EncodeInstanceRequest({}), "raise\n");
}

}  // namespace
