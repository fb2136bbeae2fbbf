// Picture files written by extension, never over an existing file, even one
// that appears while the picture is being written.
#include "imagetools/image_file_writer.h"

#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/test_files.h"

namespace {

// Red follows x (up to 252) and green follows y (up to 245), so no two pixels are equal and a
// shifted or flipped copy fails the comparison.
QImage Picture() {
  QImage image(64, 36, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 7, 128));
  return image;
}

TEST(ImageFileWriter, FormatFollowsTheExtension) {
  struct Case {
    const char* name;
    QByteArray format;  // as the reader sees the written file; empty: refused
  };
  // Letter case doesn't matter, and only the last extension counts: h.jpg.doc is refused.
  const Case cases[] = {{"a.jpg", "jpeg"}, {"b.JPG", "jpeg"}, {"c.bmp", "bmp"}, {"d.png", "png"},
                        {"e.PnG", "png"},  {"f.txt", ""},     {"g", ""},        {"h.jpg.doc", ""}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    const ImageWriteResult result = WriteNewImageFile(Picture(), path);
    if (c.format.isEmpty()) {
      EXPECT_EQ(result.status, ImageWriteStatus::UnknownFormat);
      EXPECT_TRUE(ImageFormatForPath(path).isEmpty());
      EXPECT_FALSE(QFile::exists(path));
      continue;
    }
    ASSERT_TRUE(result.Ok()) << result.detail.toStdString();
    QImageReader reader(path);
    // The format must come from the bytes; going by the extension would prove nothing about what
    // was written.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_EQ(reader.size(), QSize(64, 36));
  }
  // Only the written pictures are left: no parts of the writes.
  EXPECT_EQ(Entries(dir), (QStringList{"a.jpg", "b.JPG", "c.bmp", "d.png", "e.PnG"}));
  QImage png(dir.filePath("d.png"));
  // PNG keeps pixels exactly, unlike JPEG. Converting first keeps a mere difference in pixel
  // layout from failing the comparison.
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), Picture());
}

TEST(ImageFileWriter, RefusesWithoutTouchingAnything) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("taken.png");
  Put(existing, "someone's file");
  EXPECT_EQ(WriteNewImageFile(Picture(), existing).status, ImageWriteStatus::Exists);
  EXPECT_EQ(Bytes(existing), "someone's file");

  // A dangling link is a name that is taken too.
  const QString link = dir.filePath("link.png");
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere.png"), link));
  EXPECT_EQ(WriteNewImageFile(Picture(), link).status, ImageWriteStatus::Exists);
  // The link's target must not appear, which it would if the writer had opened the link and
  // written through it.
  EXPECT_FALSE(QFile::exists(dir.filePath("nowhere.png")));

  EXPECT_EQ(WriteNewImageFile(QImage(), dir.filePath("empty.png")).status, ImageWriteStatus::EmptyPicture);

  const ImageWriteResult missing = WriteNewImageFile(Picture(), dir.filePath("no/such/folder/x.png"));
  EXPECT_EQ(missing.status, ImageWriteStatus::Failed);
  EXPECT_FALSE(missing.detail.isEmpty());
  // Neither the null picture nor the missing folder has left a file behind.
  EXPECT_EQ(Entries(dir), (QStringList{"link.png", "taken.png"}));
}

// Writes past a small file size limit fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ ends the process by default. Ignored, it lets the write fail with EFBIG instead, so
    // this comes before the limit is lowered.
    previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit changes. A process without privileges can raise that again up to the
    // hard limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so no write can meet the small limit with the default signal
    // action restored.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }

 private:
  rlimit saved{};
  sighandler_t previous;
};

TEST(ImageFileWriter, AFailedWriteSaysSoAndLeavesNothing) {
  QTemporaryDir dir;
  QImage big(1280, 720, QImage::Format_RGB32);
  big.fill(Qt::darkCyan);
  ImageWriteResult result;
  {
    // The limit holds for the whole process, so the inner scope ends it before the checks, which
    // may print.
    FileSizeLimit limit(512);
    result = WriteNewImageFile(big, dir.filePath("big.bmp"));  // 2.7 MB of pixels
  }
  EXPECT_EQ(result.status, ImageWriteStatus::Failed);
  EXPECT_EQ(result.detail, QString::fromLocal8Bit(std::strerror(EFBIG))) << "the disk's own reason";
  // Covers both the final name and the temporary one.
  EXPECT_TRUE(Entries(dir).isEmpty()) << Entries(dir).join(", ").toStdString();
  // The same picture goes through without the limit.
  EXPECT_TRUE(WriteNewImageFile(big, dir.filePath("big.bmp")).Ok());
}

TEST(ImageFileWriter, TheLongestNameAFolderTakes) {
  QTemporaryDir dir;
  // A temporary name made of a dot, this full name and a further suffix would pass the usual limit
  // of 255 bytes, so the writer can't simply extend a name this long.
  const QString name = QString(251, 'n') + ".png";  // 255 bytes
  ASSERT_TRUE(WriteNewImageFile(Picture(), dir.filePath(name)).Ok());
  EXPECT_EQ(Entries(dir), QStringList{name});
}

TEST(ImageFileWriter, AFileThatAppearsDuringTheWriteWins) {
  QTemporaryDir dir;
  const QString path = dir.filePath("race.png");
  QStringList seenDuringWrite;
  // The callback runs when the part file is already there but the final name is not yet taken,
  // which is the moment another program could take it.
  const ImageWriteResult result = WriteNewImageFile(Picture(), path, [&] {
    seenDuringWrite = Entries(dir);
    Put(path, "arrived first");
  });
  EXPECT_EQ(result.status, ImageWriteStatus::Exists);
  EXPECT_EQ(Bytes(path), "arrived first");
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(seenDuringWrite.size(), 1) << "the picture is written under a name of its own";
  EXPECT_TRUE(seenDuringWrite[0].startsWith(".race.png.")) << seenDuringWrite[0].toStdString();
  EXPECT_EQ(Entries(dir), QStringList{"race.png"}) << "the written part is removed";
}

}  // namespace
