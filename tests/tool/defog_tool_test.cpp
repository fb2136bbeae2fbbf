// roavix-tool defog, run as a user's script would.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "imagetools/defog_image.h"
#include "imagetools/foggy_scene.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

ProcessRun RunTool(const QStringList& args) {
  return RunProgram(TestBinFile("roavix-tool"), QStringList{"defog"} + args, 60000);
}

class DefogTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    picture = ImageFromBgr(MakeFoggyScene(320, 180, 3));
    ASSERT_TRUE(picture.save(Path("in.png")));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  QImage picture;
};

TEST_F(DefogTool, WritesTheDefoggedPicture) {
  const ProcessRun run = RunTool({Path("in.png"), Path("out.png"), "--strength", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(run.out).object();
  EXPECT_EQ(report["width"].toInt(), 320);
  EXPECT_EQ(report["height"].toInt(), 180);
  EXPECT_EQ(report["strength"].toInt(), 5);

  const QImage written(Path("out.png"));
  ASSERT_FALSE(written.isNull());
  const QImage expected = DefogImage(picture, 5);
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(written.convertToFormat(QImage::Format_RGB32),
            picture.convertToFormat(QImage::Format_RGB32));
}

TEST_F(DefogTool, FormatFollowsTheExtension) {
  // Strength 0 copies the picture; BMP keeps it sample for sample.
  ASSERT_EQ(RunTool({Path("in.png"), Path("copy.bmp"), "--strength", "0"}).exitCode, 0);
  QFile bmp(Path("copy.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  EXPECT_TRUE(bmp.read(2) == "BM");
  bmp.close();
  EXPECT_EQ(QImage(Path("copy.bmp")).convertToFormat(QImage::Format_RGB32),
            picture.convertToFormat(QImage::Format_RGB32));

  ASSERT_EQ(RunTool({Path("copy.bmp"), Path("out.jpg"), "--strength", "15"}).exitCode, 0);
  QFile jpeg(Path("out.jpg"));
  ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(jpeg.read(2) == "\xFF\xD8");
  EXPECT_EQ(QImage(Path("out.jpg")).size(), picture.size());
}

TEST_F(DefogTool, BadInputIsRefusedAndTouchesNothing) {
  QFile existing(Path("existing.png"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("keep me");
  existing.close();
  QFile text(Path("text.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();

  const QString in = Path("in.png"), out = Path("out.png");
  const std::vector<QStringList> cases = {
      {in, out, "--strength", "16"},
      {in, out, "--strength", "-1"},
      {in, out, "--strength", "2.5"},
      {in, out, "--strength", "x"},
      {in, out, "--strength"},
      {in, out},
      {in, "--strength", "5"},
      {in, Path("out.gif"), "--strength", "5"},
      {Path("missing.png"), out, "--strength", "5"},
      {Path("text.png"), out, "--strength", "5"},
      {in, Path("existing.png"), "--strength", "5"},
      {in, out, "--strength", "5", "--fast"},
  };
  for (const QStringList& args : cases) {
    const ProcessRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(out)) << args.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(Path("out.gif")));
  }
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), "keep me");
}

// A BMP file header and information header claiming this size, followed by
// `pixelBytes` bytes of pixels (a cut file when fewer than the size needs).
QByteArray BmpHeader(quint32 width, quint32 height, int pixelBytes) {
  QByteArray out;
  auto u16 = [&out](quint32 v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
  auto u32 = [&out](quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
  };
  out.append("BM");
  u32(54 + pixelBytes);
  u32(0);
  u32(54);
  u32(40);
  u32(width);
  u32(height);
  u16(1);
  u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  out.append(QByteArray(pixelBytes, char(0x80)));
  return out;
}

// Pictures above 100 megapixels are refused from their header, before any
// pixel is decoded; a small file claiming a very wide picture is defogged or
// refused with a message, and ends (the run's timeout would catch a hang).
TEST_F(DefogTool, PicturesBeyondTheLimitAreRefusedFromTheirHeader) {
  struct Case {
    quint32 width, height;
    QByteArray message;
  };
  const Case cases[] = {
      {20000, 10000, "20000 x 10000 pixels; defog takes at most 100 megapixels"},
      {10001, 10000, "10001 x 10000 pixels; defog takes at most 100 megapixels"},
      // Qt's reader refuses this header itself.
      {65536, 65536, "huge.bmp: cannot read the picture"},
  };
  for (const Case& c : cases) {
    QFile file(Path("huge.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(BmpHeader(c.width, c.height, 256));
    file.close();
    for (const char* strength : {"0", "5"}) {
      const ProcessRun run = RunTool({Path("huge.bmp"), Path("out.png"), "--strength", strength});
      EXPECT_EQ(run.exitCode, 2) << c.width << "x" << c.height << ": " << run.err.toStdString();
      EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
      EXPECT_FALSE(QFile::exists(Path("out.png")));
    }
  }
  QFile wide(Path("wide.bmp"));
  ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
  wide.write(BmpHeader(65536, 64, 256));
  wide.close();
  const ProcessRun run = RunTool({Path("wide.bmp"), Path("wide.png"), "--strength", "5"});
  if (run.exitCode == 0)
    EXPECT_EQ(QImage(Path("wide.png")).size(), QSize(65536, 64));
  else
    EXPECT_TRUE(run.err.contains("wide.bmp")) << run.err.toStdString();
}

}  // namespace
