// What lies beside a recording after a stopped repair, putting the recording
// back, and what a repair does in each case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <set>

#include "recordings/repair/repair.h"
#include "recordings/repair/synthetic_recording.h"
#include "support/test_process.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using State = RepairOriginalState;
constexpr const char* kName = "0101123000012.mp4";

// The content depends on the arguments alone, so the same call gives the same bytes again and
// another slice gives a different recording of the same shape. With slice 20000 the pictures of a
// group run from 6666 (i = 0) to 6757 (i = 13) and the audio frames from 300 to 313.
SyntheticRecording MakeRecording(int groups, std::uint32_t slice) {
  SyntheticRecording rec;
  for (int g = 0; g < groups; ++g) {
    rec.Key(slice);
    for (int i = 0; i < 14; ++i) rec.Picture(0x30, slice / 3 + 7 * i).Audio(300 + i);
    rec.Text();
  }
  return rec;
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the file can be read at once.
void Write(const fs::path& to, const Bytes& bytes) {
  std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<std::streamsize>(bytes.size()));
}

// A set, so comparisons do not depend on the order in which the directory lists its entries.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The repaired file of `data`, made in a folder of its own.
Bytes RepairedFileOf(const Bytes& data, std::uint32_t* headerSpace) {
  // The backup that this repair leaves goes away with the folder on return, so it cannot turn up
  // in the folder under test.
  QTemporaryDir other;
  const fs::path at = fs::path(other.path().toStdString()) / kName;
  Write(at, data);
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(at, job, progress);
  EXPECT_EQ(job.result, kRepairDone) << job.message;
  *headerSpace = job.headerSpace;
  return ReadFileBytes(at);
}

// A box of the given type around `payload`: the 32-bit size, or the size
// field 1 and a 64-bit size, or the size field 0 (to the end of the file).
enum class SizeField { k32, k64, kToEnd };
Bytes BoxOf(const char* type, const Bytes& payload, SizeField field = SizeField::k32) {
  const std::uint64_t header = field == SizeField::k64 ? 16 : 8;
  const std::uint64_t size = header + payload.size();
  Bytes box;
  auto be = [&box](std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) box.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  be(field == SizeField::k64 ? 1 : field == SizeField::kToEnd ? 0 : size, 4);
  box.insert(box.end(), type, type + 4);
  if (field == SizeField::k64) be(size, 8);
  box.insert(box.end(), payload.begin(), payload.end());
  return box;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Part(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

struct Layout {
  const char* name;
  // What the recording's name holds beside the backup.
  enum class Name { kMissing, kOriginal, kLinkToBackup, kSymlinkToBackup, kRepaired, kHeaderPart, kDataPart,
                    kFillerPart, kFillerWithBytes, kCopyPart, kEmpty, kOtherRecording, kOtherPartial,
                    kForeignMp4, kOurHeader64Foreign, kOurHeader64Data, kOurHeaderToEndData,
                    kOurHeaderToEndForeign, kLongerThanBackup, kNoMediaData } content;
  State state;
  bool restores;
};

class RepairRestore : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    path = folder / kName;
    backup = RepairBackupPath(path);
    original = MakeRecording(12, 20000).bytes;
    other = MakeRecording(12, 21000).bytes;
    std::uint32_t h = 0;
    repaired = RepairedFileOf(original, &h);
    const Bytes otherRepaired = RepairedFileOf(other, &h);

    using N = Layout::Name;
    Write(backup, original);
    const Bytes fileType = RepairFileTypeBox();
    const Bytes half = Part(original, original.size() / 2);
    // Another device's unfinished MP4: 'ftyp', then 'mdat' with a 64-bit
    // size, no 'moov'.
    const Bytes foreignType = BoxOf("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0, 'i', 's', 'o', 'm', 'm', 'p', '4', '1'});
    Bytes marked = Part(repaired, repaired.size() - 1000);
    marked.back() = 0x5a;  // inside the filler, which a repair writes as zeros
    switch (GetParam().content) {
      case N::kMissing: break;
      case N::kOriginal: Write(path, original); break;
      case N::kLinkToBackup: ASSERT_EQ(::link(backup.c_str(), path.c_str()), 0); break;
      case N::kSymlinkToBackup: ASSERT_EQ(::symlink(backup.filename().c_str(), path.c_str()), 0); break;
      case N::kRepaired: Write(path, repaired); break;
      case N::kHeaderPart: Write(path, Part(repaired, 1000)); break;
      case N::kDataPart: Write(path, Part(repaired, h + original.size() / 2)); break;
      case N::kFillerPart: Write(path, Part(repaired, repaired.size() - 5000)); break;
      case N::kFillerWithBytes: Write(path, marked); break;
      case N::kCopyPart: Write(path, half); break;
      case N::kEmpty: Write(path, {}); break;
      case N::kOtherRecording: Write(path, other); break;
      case N::kOtherPartial: Write(path, Part(otherRepaired, h + other.size() / 2)); break;
      case N::kForeignMp4: Write(path, Join({foreignType, Part(BoxOf("mdat", other, SizeField::k64), 42788)})); break;
      case N::kOurHeader64Foreign: Write(path, Join({fileType, BoxOf("mdat", other, SizeField::k64)})); break;
      case N::kOurHeader64Data: Write(path, Join({fileType, Part(BoxOf("mdat", original, SizeField::k64), 9000)}));
        break;
      case N::kOurHeaderToEndData: Write(path, Join({fileType, BoxOf("mdat", half, SizeField::kToEnd)})); break;
      case N::kOurHeaderToEndForeign: Write(path, Join({fileType, BoxOf("mdat", Part(other, 5000), SizeField::kToEnd)}));
        break;
      case N::kLongerThanBackup: Write(path, Join({fileType, Part(BoxOf("mdat", Join({original, {1}})), 9000)}));
        break;
      case N::kNoMediaData: Write(path, Join({fileType, Part(BoxOf("mdat", original, SizeField::k64), 16)})); break;
    }
    if (GetParam().content == N::kOriginal) fs::remove(backup);
    before = Contents(path);
  }

  // What the name holds; a symbolic link is told apart from its target.
  static Bytes Contents(const fs::path& at) {
    if (fs::is_symlink(at)) return Bytes{'-', '>'};
    return fs::exists(at) ? ReadFileBytes(at) : Bytes{};
  }

  QTemporaryDir dir;
  fs::path folder, path, backup;
  Bytes original, other, repaired, before;
};

TEST_P(RepairRestore, StateAndRestore) {
  EXPECT_EQ(CheckRepairOriginal(path), GetParam().state);
  EXPECT_EQ(OriginalRestorable(path), GetParam().restores);
  Write(RepairTempPath(path), {1, 2, 3});  // left by the stopped repair
  const std::set<std::string> names = Names(folder);
  const RepairRestoreResult result = RestoreOriginal(path);
  EXPECT_EQ(result.restored, GetParam().restores) << result.message;
  EXPECT_FALSE(result.message.empty());
  if (GetParam().restores) {
    EXPECT_EQ(Names(folder), std::set<std::string>{kName});
    EXPECT_TRUE(ReadFileBytes(path) == original);
  } else {
    EXPECT_EQ(Names(folder), names);
    EXPECT_TRUE(Contents(path) == before);
  }
}

// A repair repairs only an untouched recording; where the recording lies
// under the backup name it offers the restore and changes nothing.
TEST_P(RepairRestore, RepairInThisLayout) {
  RepairJob job;
  RecordingProgress progress;
  const std::set<std::string> names = Names(folder);
  RepairRecording(path, job, progress);
  const bool repairs = GetParam().state == State::kNoBackup || GetParam().state == State::kSameFile;
  EXPECT_EQ(job.result, repairs ? kRepairDone : 0) << job.message;
  EXPECT_EQ(job.restorable, GetParam().state == State::kNameMissing || GetParam().state == State::kPartial);
  if (job.restorable) {
    EXPECT_NE(job.message.find("repair --restore"), std::string::npos) << job.message;
  }
  if (repairs) {
    EXPECT_EQ(Names(folder), (std::set<std::string>{kName, backup.filename()}));
    EXPECT_TRUE(ReadFileBytes(backup) == original);
    EXPECT_TRUE(IsFinishedRecording(path));
  } else {
    EXPECT_EQ(Names(folder), names);
    EXPECT_TRUE(Contents(path) == before);
  }
}

using N = Layout::Name;
INSTANTIATE_TEST_SUITE_P(
    Layouts, RepairRestore,
    testing::Values(Layout{"NoBackup", N::kOriginal, State::kNoBackup, false},
                    Layout{"Repaired", N::kRepaired, State::kFinished, false},
                    Layout{"StoppedBetweenTheRenames", N::kLinkToBackup, State::kSameFile, true},
                    Layout{"SymbolicLinkToTheBackup", N::kSymlinkToBackup, State::kOwnData, false},
                    Layout{"NameMissing", N::kMissing, State::kNameMissing, true},
                    // Nothing of the media data to compare: not provably a copy.
                    Layout{"PartOfTheHeader", N::kHeaderPart, State::kOwnData, false},
                    Layout{"HeaderWithoutMediaData", N::kNoMediaData, State::kOwnData, false},
                    Layout{"PartOfTheData", N::kDataPart, State::kPartial, true},
                    Layout{"PartOfTheFiller", N::kFillerPart, State::kPartial, true},
                    Layout{"FillerWithBytesOfItsOwn", N::kFillerWithBytes, State::kOwnData, false},
                    Layout{"CopyOfTheBackupStoppedMidway", N::kCopyPart, State::kPartial, true},
                    Layout{"Empty", N::kEmpty, State::kPartial, true},
                    Layout{"AnotherRecording", N::kOtherRecording, State::kOwnData, false},
                    Layout{"PartOfAnotherRepair", N::kOtherPartial, State::kOwnData, false},
                    Layout{"ForeignUnfinishedMp4With64BitMediaSize", N::kForeignMp4, State::kOwnData, false},
                    Layout{"OurHeader64BitMediaSizeForeignData", N::kOurHeader64Foreign, State::kOwnData, false},
                    Layout{"OurHeader64BitMediaSizeBackupData", N::kOurHeader64Data, State::kPartial, true},
                    Layout{"OurHeaderMediaToTheEndBackupData", N::kOurHeaderToEndData, State::kPartial, true},
                    Layout{"OurHeaderMediaToTheEndForeignData", N::kOurHeaderToEndForeign, State::kOwnData, false},
                    Layout{"MediaDataLongerThanTheBackup", N::kLongerThanBackup, State::kOwnData, false}),
    [](const auto& info) { return info.param.name; });

TEST(RepairTempFile, ARepairRemovesTheOneAStoppedRepairLeft) {
  QTemporaryDir dir;
  const fs::path path = fs::path(dir.path().toStdString()) / kName;
  const Bytes original = MakeRecording(12, 20000).bytes;
  Write(path, original);
  Write(RepairTempPath(path), {1, 2, 3});
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  ASSERT_EQ(job.result, kRepairDone) << job.message;
  // The backup name is spelled out instead of taken from RepairBackupPath, so a change of the
  // prefix fails here.
  EXPECT_EQ(Names(path.parent_path()), (std::set<std::string>{kName, std::string("original_") + kName}));
}

// No backup lies beside this file, unlike in the Repaired row above, so the refusal has to come
// from the file's own content.
TEST(RepairFinished, FinishedRecordingIsNotRepaired) {
  QTemporaryDir dir;
  const fs::path path = fs::path(dir.path().toStdString()) / kName;
  std::uint32_t h = 0;
  const Bytes repaired = RepairedFileOf(MakeRecording(12, 20000).bytes, &h);
  Write(path, repaired);
  RepairJob job;
  RecordingProgress progress;
  RepairRecording(path, job, progress);
  EXPECT_EQ(job.result, 0);
  EXPECT_NE(job.message.find("finished recording"), std::string::npos) << job.message;
  EXPECT_EQ(Names(path.parent_path()), std::set<std::string>{kName});
}

}  // namespace
