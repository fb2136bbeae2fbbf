/*
 * Checks how ProbeRecording judges a file from its size, its header bytes, a sidecar file and
 * whether another program has it open. Each test builds header bytes, writes them under a
 * recording's name in a temporary folder and compares the outcome. For a finished MP4 the accepted
 * result is 1 and for an unfinished one 2, while an accepted AVI gives its frame count; 0 means
 * refused.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "recordings/container_probe.h"
#include "recordings/recording_types.h"
#include "synthetic_files.h"

namespace {

class ContainerProbeTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes, std::int64_t size = 10 * kMiB) {
    const QString path = dir.filePath(name);
    // A non-fatal check is needed here, since the fatal ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(WriteRecording(path, bytes, size));
    return path;
  }
  int Mp4(const QByteArray& bytes, std::int64_t size = 10 * kMiB) {
    return ProbeRecording(KindMp4, Write("0101123000012.mp4", bytes, size)).result;
  }
  QTemporaryDir dir;
};

TEST_F(ContainerProbeTest, SizeLimits) {
  const QByteArray h = CameraMp4Header();
  EXPECT_EQ(Mp4(h, 9 * kMiB), 0);
  EXPECT_EQ(Mp4(h, 10 * kMiB - 1), 0);
  EXPECT_EQ(Mp4(h, 10 * kMiB), 1);
  // The upper limits are inclusive: 0x30000000 bytes (768 MiB) for MP4 and 0x28a00000 bytes (650
  // MiB) for AVI still pass, and one byte more is refused.
  EXPECT_EQ(Mp4(h, 0x30000000), 1);
  EXPECT_EQ(Mp4(h, 0x30000000 + 1), 0);
  EXPECT_EQ(Mp4(h, 4LL << 30), 0);
  const QByteArray avi = AviHeader(300, 1920, 1080);
  EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123000.avi", avi, 0x28a00000)).result, 300);
  EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123000.avi", avi, 0x28a00000 + 1)).result, 0);
  EXPECT_EQ(ProbeRecording(KindMp4, dir.filePath("missing.mp4")).result, 0);
}

TEST_F(ContainerProbeTest, Mp4CameraBoxes) {
  struct Case { const char* what; QByteArray bytes; int result; };
  const QByteArray amba = [] {
    QByteArray b(120, 0);
    // Only these eight bytes, at offset 12 of the box body, set the accepted AMBA box apart from
    // ambaOther, which is all zeros.
    b.replace(12, 8, Be32(6006) + Be32(180000));
    return Box("AMBA", b);
  }();
  const QByteArray ambaOther = Box("AMBA", QByteArray(120, 0));
  const Case cases[] = {
      {"Pelvar", CameraMp4Header("Pelvar"), 1},
      {"Pelvar then zero", CameraMp4Header(QByteArray("Pelvar\0x", 8)), 1},
      {"Pelvar then more", CameraMp4Header("Pelvarx"), 0},
      {"PELVAR_0.00", CameraMp4Header("PELVAR_0.00"), 1},
      {"QUON prefix", CameraMp4Header("QUON-1"), 1},
      {"other camera", CameraMp4Header("Other"), 0},
      {"AMBA values", Ftyp() + Box("moov", Mvhd() + Box("udta", amba)), 1},
      {"AMBA other values", Ftyp() + Box("moov", Mvhd() + Box("udta", ambaOther)), 0},
      {"tracks before udta", Ftyp() + Box("moov", Mvhd() + Box("trak", QByteArray(16, 0))), 0},
      {"box below 8", Ftyp() + Be32(4) + "moov", 0},
      {"unfinished", QByteArray::fromHex("0000000209100000") + "anything", 2},
      {"no ftyp", QByteArray::fromHex("0000001c6d6f6f76"), 0},
      {"64-bit moov size", Ftyp() + Be32(1) + "moov" + Be32(0) + Be32(16 + 116 + 14) + Mvhd() +
                               Box("udta", Box("VORK", "Pelvar")), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Mp4(c.bytes), c.result) << c.what;
  // At most ten boxes are walked.
  QByteArray many = Ftyp();
  // With the ftyp in front, eleven boxes now stand before moov, so a walk of ten ends without
  // reaching the camera name that would give 1.
  for (int i = 0; i < 10; ++i) many += Box("ftyp", QByteArray());
  EXPECT_EQ(Mp4(many + CameraMp4Header().mid(Ftyp().size())), 0);
}

TEST_F(ContainerProbeTest, AviStreamsAndSidecar) {
  struct Case { const char* what; QByteArray bytes; int result; };
  const Case cases[] = {
      {"1080p H.264", AviHeader(450, 1920, 1080), 450},
      {"720p", AviHeader(450, 1280, 720), 0},
      {"no frames", AviHeader(0, 1920, 1080), 0},
      {"not H.264", AviHeader(450, 1920, 1080, "vids", "MJPG"), 0},
      {"audio only", AviHeader(450, 1920, 1080, "auds", "\0\0\0\0"), 0},
      {"not RIFF", "RIFX" + AviHeader(450, 1920, 1080).mid(4), 0},
      {"RIFF size 0", "RIFF" + Le32(0) + AviHeader(450, 1920, 1080).mid(8), 0},
  };
  for (const Case& c : cases) {
    QFile::remove(dir.filePath("20140101_123000.DAT"));
    EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123000.avi", c.bytes)).result, c.result) << c.what;
  }
  const QString avi = Write("20140101_123000.avi", AviHeader(450, 1920, 1080));
  // The sidecar is found by the AVI's base name with the ending DAT; its path is not passed to the
  // probe.
  Write("20140101_123000.DAT", "KESP" + QByteArray(10, 0), 0);
  ProbeOutcome p = ProbeRecording(KindAvi, avi);
  EXPECT_EQ(p.result, 450);
  EXPECT_EQ(p.sidecar, kSidecarFound);
  // One changed letter in the sidecar's first four bytes refuses the AVI itself, though its own
  // header still holds 450 frames.
  Write("20140101_123000.DAT", "KESQ" + QByteArray(10, 0), 0);
  EXPECT_EQ(ProbeRecording(KindAvi, avi).result, 0);
}

TEST_F(ContainerProbeTest, AviOversizedChunkEndsTheWalk) {
  // The oversized chunk comes before the stream header, which is then never seen.
  QByteArray bytes = AviHeader(450, 1920, 1080);
  // The first LIST of an AVI file starts at byte 12, so a search from byte 20 passes it and finds
  // the next one.
  const int strl = bytes.indexOf("LIST", 20);
  bytes.insert(strl, QByteArray("JUNK") + Le32(2000000));
  testing::internal::CaptureStdout();
  EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123000.avi", bytes)).result, 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Something went wrong during header parsing"),
            std::string::npos);
}

TEST_F(ContainerProbeTest, AviZerosEndTheWalk) {
  // Zeros where a chunk should start end the walk: the stream header behind
  // them is never seen, and a file of zeros is not read to its end.
  QByteArray bytes = AviHeader(450, 1920, 1080);
  bytes.insert(bytes.indexOf("LIST", 20), QByteArray(8, 0));
  EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123000.avi", bytes)).result, 0);
  // At 600 MiB the file is below the AVI limit of 650 MiB, so its size is not what refuses it.
  EXPECT_EQ(ProbeRecording(KindAvi, Write("20140101_123001.avi", "RIFF" + Le32(100) + "AVI ", 600 * kMiB)).result, 0);
}

TEST_F(ContainerProbeTest, FileWrittenByAnotherProgramIsHeld) {
  const QString path = Write("0101123000012.mp4", CameraMp4Header());
  QFile writer(path);
  // An open write handle is enough to make the probe report the file as held. The same file gives
  // 1 after the close, so the bytes were not the cause.
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
  const ProbeOutcome p = ProbeRecording(KindMp4, path);
  EXPECT_EQ(p.result, 0);
  EXPECT_TRUE(p.held);
  writer.close();
  EXPECT_EQ(ProbeRecording(KindMp4, path).result, 1);
}

}  // namespace
