// The scan over synthetic recordings: which samples it lists, where it stops
// and what it trims.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "recordings/repair/repair.h"
#include "recordings/repair/repair_scan.h"
#include "recordings/repair/synthetic_recording.h"

namespace {

std::vector<RepairSample> Prefix(const std::vector<RepairSample>& all, std::size_t n) {
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size()))};
}

RepairScan Scan(const SyntheticRecording& rec, int expectedResult = 1) {
  RepairScan scan;
  RecordingProgress progress;
  EXPECT_EQ(ScanRecordingBytes(rec.bytes.data(), rec.bytes.size(), scan, progress), expectedResult);
  return scan;
}

TEST(RepairScan, ListsEverySampleAndTrimsTheTail) {
  SyntheticRecording rec;
  for (int g = 0; g < 9; ++g) rec.Group(14);
  // Tail: the last video sample, an audio frame right behind it, another
  // audio frame and a text sample behind that.
  rec.Key().Audio().Audio().Text();
  const RepairScan scan = Scan(rec);

  // The last two video samples leave the tables; of the samples behind the
  // last video sample's end, the one that starts right there stays.
  EXPECT_EQ(scan.video, Prefix(rec.video, rec.video.size() - 2));
  EXPECT_EQ(scan.audio, Prefix(rec.audio, rec.audio.size() - 1));
  EXPECT_EQ(scan.text, Prefix(rec.text, rec.text.size() - 1));
  // Key frames 1, 5 and 9 are sync samples; the 10th key frame was trimmed.
  EXPECT_EQ(scan.sync, (std::vector<std::uint32_t>{rec.keyNumbers[0], rec.keyNumbers[4], rec.keyNumbers[8]}));
  EXPECT_EQ(scan.templateSet, kRepairSetPlain);
  EXPECT_EQ(scan.fileLength, rec.bytes.size());
  EXPECT_EQ(scan.dataLength, scan.audio.back().offset + scan.audio.back().size);
}

struct StopCase {
  const char* name;
  void (*tail)(SyntheticRecording&);
  std::size_t videoListed;  // before the tail trim of two
};

class RepairScanStops : public testing::TestWithParam<StopCase> {};

TEST_P(RepairScanStops, RepairsWhatCameBefore) {
  SyntheticRecording rec;
  rec.Group(20).Group(20);  // 42 video samples
  GetParam().tail(rec);
  rec.Group(20);            // never reached
  const RepairScan scan = Scan(rec);
  EXPECT_EQ(scan.video, Prefix(rec.video, GetParam().videoListed - 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairScanStops,
    testing::Values(
        StopCase{"NoDelimiterAfterVideoStart", [](SyntheticRecording& r) { r.Raw({0, 0, 0, 2, 0x0a, 0x10, 0, 0}); }, 42},
        StopCase{"WrongPictureCounter", [](SyntheticRecording& r) { r.Key().Picture().Picture(0x30, 600, 2); }, 44},
        // The counter byte cannot reach 256: the 128th non-key picture ends it.
        StopCase{"KeyFrameAnd128Pictures",
                 [](SyntheticRecording& r) {
                   r.Key();
                   for (int i = 0; i < 128; ++i) r.Picture();
                 },
                 42 + 1 + 127},
        StopCase{"JunkBetweenSamples", [](SyntheticRecording& r) { r.Raw({0x11, 0x22}).Key(); }, 42},
        StopCase{"AudioWithoutEnd",
                 [](SyntheticRecording& r) {
                   r.Raw({0x21, 0x1a});
                   r.bytes.insert(r.bytes.end(), 1200, SyntheticRecording::kPayload);
                 },
                 42}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepairScan, SampleRunningPastTheEndIsNotListed) {
  SyntheticRecording rec;
  rec.Group(20).Group(20).Key();
  rec.bytes.pop_back();
  const RepairScan scan = Scan(rec);
  EXPECT_EQ(scan.video, Prefix(rec.video, 42 - 2));
  EXPECT_LE(scan.dataLength, rec.bytes.size());
}

TEST(RepairScan, PictureThatMayUseBPicturesChoosesTheOtherHeaderSet) {
  SyntheticRecording rec;
  rec.Key().Picture(0x50);
  for (int i = 0; i < 12; ++i) rec.Picture();
  EXPECT_EQ(Scan(rec).templateSet, kRepairSetB);
}

TEST(RepairScan, RecordingWithoutAudio) {
  SyntheticRecording rec;
  rec.Group(20, false).Group(20, false);
  const RepairScan scan = Scan(rec);
  EXPECT_TRUE(scan.audio.empty());
  EXPECT_EQ(scan.video.size(), 40u);
  EXPECT_EQ(scan.text.size(), 2u);
}

TEST(RepairScan, AudioFrameSplitAtAFalseFrameStartIsJoined) {
  SyntheticRecording rec;
  rec.Key().Audio(200).Audio(200).Audio(320).Audio(320).Picture();
  const RepairScan scan = Scan(rec);
  ASSERT_EQ(scan.audio.size(), 3u);
  EXPECT_EQ(scan.audio[0], (RepairSample{rec.audio[0].offset, 400}));
  EXPECT_EQ(scan.audio[1], rec.audio[2]);
  EXPECT_EQ(scan.audio[2], rec.audio[3]);
}

// Pieces of audio as written (each starts like a frame) and the frames the
// scan lists. The join flag, once set by a frame that ended at another
// frame's start, stays set while frames keep ending that way.
struct JoinCase {
  const char* name;
  std::vector<std::uint32_t> pieces;
  std::vector<std::uint32_t> listed;
};

class RepairScanJoins : public testing::TestWithParam<JoinCase> {};

TEST_P(RepairScanJoins, ListsTheFramesOfTheCameraRule) {
  SyntheticRecording rec;
  rec.Key();
  for (std::uint32_t size : GetParam().pieces) rec.Audio(size);
  rec.Picture();
  const RepairScan scan = Scan(rec);
  std::vector<std::uint32_t> sizes;
  std::uint64_t at = rec.audio.front().offset;
  for (const RepairSample& s : scan.audio) {
    EXPECT_EQ(s.offset, at);
    at += s.size;
    sizes.push_back(s.size);
  }
  EXPECT_EQ(sizes, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepairScanJoins,
    testing::Values(JoinCase{"TwoSmallPiecesJoin", {200, 200, 320, 320}, {400, 320, 320}},
                    JoinCase{"PieceAfterAListedSplitStillJoins", {341, 239, 106}, {341, 345}},
                    JoinCase{"JoinsAgainAfterAJoin", {300, 150, 150, 300}, {450, 450}},
                    JoinCase{"FramesEndingAtAPictureDoNotJoin", {341}, {341}}),
    [](const auto& info) { return info.param.name; });

TEST(RepairScan, AudioFrameAtTheEndOfTheFile) {
  SyntheticRecording rec;
  rec.Key();
  for (int i = 0; i < 4; ++i) rec.Picture();
  rec.Audio(300);
  const RepairScan scan = Scan(rec);
  ASSERT_EQ(scan.audio.size(), 1u);
  EXPECT_EQ(scan.audio[0], rec.audio[0]);
  EXPECT_EQ(scan.dataLength, rec.bytes.size());
}

TEST(RepairScan, NothingRecognisable) {
  SyntheticRecording rec;
  rec.bytes.assign(5000, 0x42);
  Scan(rec, 0);
  RepairScan scan;
  RecordingProgress progress;
  EXPECT_EQ(ScanRecording("/nonexistent/0101123000012.mp4", scan, progress), 0);
}

TEST(RepairScan, ListLimitsKeepScanning) {
  SyntheticRecording rec;
  for (int g = 0; g < 5200; ++g) {
    rec.Key(10).Picture(0x30, 4).Picture(0x30, 4);
    rec.Audio(260).Audio(260).Audio(260).Audio(260).Audio(260);
    if (g % 3 == 0) rec.Text("$GPRMC,1");
  }
  const RepairScan scan = Scan(rec);
  EXPECT_EQ(scan.video.size(), kRepairVideoLimit - 2);
  EXPECT_EQ(scan.sync.size(), kRepairSyncLimit);
  EXPECT_EQ(scan.audio, Prefix(rec.audio, kRepairAudioLimit));
  EXPECT_EQ(scan.text, Prefix(rec.text, kRepairTextLimit));
}

// Larger than the scan window: samples cross the window's 10 MiB steps, and
// the progress of the scan stays within 0-30.
TEST(RepairScan, FileLargerThanTheWindow) {
  SyntheticRecording rec;
  while (rec.bytes.size() < 23 * 1024 * 1024) {
    rec.Key(150000);
    for (int i = 0; i < 14; ++i) {
      rec.Picture(0x30, 40000 + 777 * i);
      rec.Audio(300 + i);
    }
    rec.Text();
  }
  QTemporaryDir dir;
  const std::filesystem::path path = dir.filePath("0101123000012.mp4").toStdString();
  rec.WriteTo(path);
  RepairScan scan;
  RecordingProgress progress;
  ASSERT_EQ(ScanRecording(path, scan, progress), 1);
  EXPECT_EQ(scan.video, Prefix(rec.video, rec.video.size() - 2));
  EXPECT_EQ(scan.audio.size(), rec.audio.size());
  EXPECT_EQ(scan.text, Prefix(rec.text, rec.text.size() - 1));  // the last one follows the last picture
  ASSERT_FALSE(progress.seen.empty());
  EXPECT_GT(progress.seen.back(), 0);
  EXPECT_LE(progress.seen.back(), 30);

  RecordingProgress cancelled;
  cancelled.cancel = true;
  EXPECT_EQ(ScanRecording(path, scan, cancelled), 0);
}

// Damaged files are untrusted: pieces of samples cut anywhere, lying
// lengths and random bytes end the scan cleanly, and whatever it lists lies
// inside the file.
TEST(RepairScan, CutAndLyingInputEndsCleanly) {
  std::mt19937 random(8);
  SyntheticRecording pieces;
  pieces.Group(14).Group(14);
  int listed = 0;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> bytes;
    // Half of the inputs start at a sample, as a damaged file does.
    if (round % 2 == 0) bytes.assign(pieces.bytes.begin(), pieces.bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                   random() % pieces.bytes.size()));
    const int parts = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < parts; ++i) {
      const std::size_t from = random() % pieces.bytes.size();
      const std::size_t length = random() % 20000;
      const std::size_t to = std::min(pieces.bytes.size(), from + length);
      bytes.insert(bytes.end(), pieces.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   pieces.bytes.begin() + static_cast<std::ptrdiff_t>(to));
      for (std::size_t n = random() % 64; n > 0; --n) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    if (round % 3 == 0 && !bytes.empty()) bytes[random() % bytes.size()] ^= 0xff;
    RepairScan scan;
    RecordingProgress progress;
    if (!ScanRecordingBytes(bytes.data(), bytes.size(), scan, progress)) continue;
    for (const auto* list : {&scan.video, &scan.audio, &scan.text})
      for (const RepairSample& s : *list) ASSERT_LE(s.offset + s.size, bytes.size());
    for (std::uint32_t number : scan.sync) ASSERT_LE(number, scan.video.size());
    EXPECT_LE(scan.dataLength, bytes.size());
    listed += scan.video.empty() ? 0 : 1;
  }
  EXPECT_GT(listed, 50);
}

}  // namespace

inline void PrintTo(const RepairSkip& s, std::ostream* os) { *os << "[" << s.offset << " +" << s.length << "]"; }

namespace {

// The report's skipped ranges: the bytes of the damaged file that no table of
// the repaired file refers to.
TEST(RepairReport, SkippedRangesOfACleanAndADamagedRecording) {
  SyntheticRecording clean;
  for (int g = 0; g < 12; ++g) clean.Group(14, false);
  RepairScan scan = Scan(clean);
  const std::size_t n = clean.video.size();
  // Only the two trimmed pictures; the text sample right behind them stays.
  EXPECT_EQ(RepairSkippedRanges(scan),
            (std::vector<RepairSkip>{{clean.video[n - 2].offset, clean.video[n - 2].size + clean.video[n - 1].size}}));
  EXPECT_EQ(RepairSamplesKept(scan), n - 2 + clean.text.size());

  SyntheticRecording damaged;
  for (int g = 0; g < 12; ++g) damaged.Group(14);
  const std::size_t listed = damaged.video.size();
  const std::uint64_t damage = damaged.bytes.size();
  damaged.Picture(0x30, 600, 99).Group(14).Group(14);
  scan = Scan(damaged);
  // The last two pictures before the damage, and everything from it on.
  const RepairSample last = damaged.video[listed - 1], before = damaged.video[listed - 2];
  EXPECT_EQ(RepairSkippedRanges(scan), (std::vector<RepairSkip>{{before.offset, before.size},
                                                                 {last.offset, last.size},
                                                                 {damage, damaged.bytes.size() - damage}}));
  EXPECT_EQ(RepairSamplesKept(scan), scan.video.size() + scan.audio.size() + scan.text.size());
  EXPECT_EQ(scan.video.size(), listed - 2);
}

}  // namespace
