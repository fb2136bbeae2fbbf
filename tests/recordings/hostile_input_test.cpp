// Damaged copies of the shared fixtures: cut at every box boundary and with
// random bytes changed. The probe and the readers must come back, whatever
// they find.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

#include "fixture_paths.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "synthetic_files.h"

namespace {

std::uint32_t At32(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 4 > b.size()) return 0;
  const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
  return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Start and end offsets of every box in the MP4 header, nested ones too.
void BoxBoundaries(const QByteArray& b, qsizetype from, qsizetype to, std::vector<qsizetype>* out) {
  static const QByteArrayList containers = {"moov", "trak", "mdia", "minf", "stbl", "udta", "dinf", "edts", "gmhd"};
  for (qsizetype at = from; at + 8 <= to;) {
    const std::uint32_t size = At32(b, at);
    if (size < 8) break;
    out->push_back(at);
    out->push_back(at + 4);
    if (containers.contains(b.mid(at + 4, 4))) BoxBoundaries(b, at + 8, std::min<qsizetype>(at + size, to), out);
    if (b.mid(at + 4, 4) == "mdat") break;
    at += size;
  }
}

// A copy that holds only the parts the readers look at: the header and the
// GPS sentences; the rest is a hole of zeros up to the full size.
struct Skeleton {
  qsizetype size = 0;
  std::vector<std::pair<qsizetype, QByteArray>> parts;
};

Skeleton MakeSkeleton(const QByteArray& file, qsizetype headerEnd) {
  Skeleton s;
  s.size = file.size();
  s.parts.emplace_back(0, file.left(headerEnd));
  for (qsizetype at = file.indexOf("$GPRMC", headerEnd); at >= 0; at = file.indexOf("$GPRMC", at + 1))
    s.parts.emplace_back(at - 2, file.mid(at - 2, 2 + 100));
  return s;
}

bool WriteSkeleton(const QString& path, const Skeleton& s) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(s.size)) return false;
  for (const auto& [at, bytes] : s.parts)
    if (!f.seek(at) || f.write(bytes) != bytes.size()) return false;
  return true;
}

void ReadEverything(const QString& path) {
  ProbeRecording(KindMp4, path);
  ProbeRecording(KindAvi, path);
  DrivingTrack t;
  ReadMp4Track(t, path);
  ASSERT_TRUE(t.samples.empty() || int(t.samples.size()) == t.sampleCount);
  DrivingTrack side;
  side.sidecar = kSidecarFound;
  ReadSidecarTrack(side, path);
}

class HostileInputTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  std::mt19937 random{20140101};
};

TEST_F(HostileInputTest, Mp4CutAtEveryBoxBoundary) {
  for (const char* name : {"0101123000012.mp4", "0101123100012.mp4"}) {
    const QByteArray file = ReadAll(RecordingFixture(name));
    const qsizetype mdat = file.indexOf("mdat");
    ASSERT_GT(mdat, 0);
    std::vector<qsizetype> cuts;
    BoxBoundaries(file, 0, mdat + 4, &cuts);
    ASSERT_GT(cuts.size(), 60u);
    const QString path = dir.filePath("0101123000012.mp4");
    for (qsizetype cut : cuts) {
      // Cut there, and cut there but padded to the probe's minimum size.
      ASSERT_TRUE(WriteRecording(path, file.left(cut)));
      ReadEverything(path);
      ASSERT_TRUE(WriteRecording(path, file.left(cut), kProbeMinSize));
      ReadEverything(path);
    }
  }
}

TEST_F(HostileInputTest, Mp4WithChangedBytes) {
  const QByteArray file = ReadAll(RecordingFixture("0101123000012.mp4"));
  const qsizetype headerEnd = file.indexOf("mdat") + 4;
  const Skeleton clean = MakeSkeleton(file, headerEnd);
  ASSERT_EQ(clean.parts.size(), 6u);
  const QString path = dir.filePath("0101123000012.mp4");
  for (int round = 0; round < 400; ++round) {
    Skeleton s = clean;
    const int flips = 1 + int(random() % 8);
    for (int i = 0; i < flips; ++i) {
      auto& part = s.parts[random() % 4 == 0 ? random() % s.parts.size() : 0].second;
      const qsizetype at = random() % part.size();
      // Sizes and counts are the interesting bytes: often write extremes.
      const uchar values[] = {0x00, 0xff, 0x7f, 0x80, 0x01, uchar(random())};
      part[at] = char(values[random() % 6]);
    }
    ASSERT_TRUE(WriteSkeleton(path, s));
    ReadEverything(path);
  }
}

TEST_F(HostileInputTest, AviAndSidecarDamaged) {
  const QByteArray avi = ReadAll(RecordingFixture("20140101_123300.avi")).left(64 * 1024);
  const QByteArray sidecar = ReadAll(RecordingFixture("20140101_123300.DAT"));
  ASSERT_GT(sidecar.size(), 100);
  const QString path = dir.filePath("20140101_123300.avi");
  const QString side = dir.filePath("20140101_123300.DAT");
  for (qsizetype cut = 0; cut <= sidecar.size(); ++cut) {
    ASSERT_TRUE(WriteRecording(side, sidecar.left(cut)));
    ReadEverything(path);
  }
  for (int round = 0; round < 300; ++round) {
    QByteArray a = avi, d = sidecar;
    for (int i = 0; i < 4; ++i) {
      a[random() % 4096] = char(random());
      d[random() % d.size()] = char(random() % 2 ? 0xff : random());
    }
    ASSERT_TRUE(WriteRecording(path, a, kProbeMinSize));
    ASSERT_TRUE(WriteRecording(side, d));
    ReadEverything(path);
    ASSERT_TRUE(WriteRecording(path, a.left(random() % 2048)));
    ReadEverything(path);
  }
}

}  // namespace
