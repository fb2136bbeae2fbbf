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

// One row of the table: what SetUp puts under the recording's name, then the state and the restore
// answer expected for it.
struct Layout {
  const char* name;
  // What the recording's name holds beside the backup.
  enum class Name { kMissing, kOriginal, kLinkToBackup, kRepaired, kHeaderPart, kDataPart, kFillerPart,
                    kOtherRecording, kOtherPartial } content;
  State state;
  bool restores;
};

// GoogleTest builds a new fixture for each test and row, so a restore or repair in one case cannot
// affect the next.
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
    // The backup is written before the switch because the link case needs an existing file to link
    // to.
    Write(backup, original);
    // Takes its bytes by value, so cutting the copy leaves the member it came from whole.
    auto part = [](Bytes b, std::size_t n) {
      b.resize(n);
      return b;
    };
    switch (GetParam().content) {
      case N::kMissing: break;
      case N::kOriginal: Write(path, original); break;
      // A hard link gives one file two names. Equal content is not enough for this case: a copy
      // would be a second file.
      case N::kLinkToBackup: ASSERT_EQ(::link(backup.c_str(), path.c_str()), 0); break;
      case N::kRepaired: Write(path, repaired); break;
      case N::kHeaderPart: Write(path, part(repaired, 1000)); break;
      // Keeps the full header space and about half of the data behind it.
      case N::kDataPart: Write(path, part(repaired, h + original.size() / 2)); break;
      case N::kFillerPart: Write(path, part(repaired, repaired.size() - 5000)); break;
      case N::kOtherRecording: Write(path, other); break;
      case N::kOtherPartial: Write(path, part(otherRepaired, h + other.size() / 2)); break;
    }
    // This row needs the recording alone, so the backup written above is taken away again.
    if (GetParam().content == N::kOriginal) fs::remove(backup);
    // Empty bytes stand for a missing name, here and in the comparisons at the end of the tests.
    before = fs::exists(path) ? ReadFileBytes(path) : Bytes{};
  }

  QTemporaryDir dir;
  fs::path folder, path, backup;
  Bytes original, other, repaired, before;
};

// Both questions are asked first, since a successful restore changes the folder they look at.
TEST_P(RepairRestore, StateAndRestore) {
  EXPECT_EQ(CheckRepairOriginal(path), GetParam().state);
  EXPECT_EQ(OriginalRestorable(path), GetParam().restores);
  Write(RepairTempPath(path), {1, 2, 3});  // left by the stopped repair
  // Taken with the temporary file in place, so a refused restore has to leave that file too. A
  // successful one must remove it and the backup name.
  const std::set<std::string> names = Names(folder);
  const RepairRestoreResult result = RestoreOriginal(path);
  EXPECT_EQ(result.restored, GetParam().restores) << result.message;
  EXPECT_FALSE(result.message.empty());
  if (GetParam().restores) {
    EXPECT_EQ(Names(folder), std::set<std::string>{kName});
    EXPECT_TRUE(ReadFileBytes(path) == original);
  } else {
    EXPECT_EQ(Names(folder), names);
    // The names alone would not show that a file was rewritten in place, so the content is
    // compared as well.
    EXPECT_TRUE((fs::exists(path) ? ReadFileBytes(path) : Bytes{}) == before);
  }
}

// A repair repairs only an untouched recording; where the recording lies
// under the backup name it offers the restore and changes nothing.
TEST_P(RepairRestore, RepairInThisLayout) {
  RepairJob job;
  RecordingProgress progress;
  const std::set<std::string> names = Names(folder);
  RepairRecording(path, job, progress);
  // With the same file under both names the recording's own name still holds the whole recording,
  // so the repair goes ahead without a restore.
  const bool repairs = GetParam().state == State::kNoBackup || GetParam().state == State::kSameFile;
  EXPECT_EQ(job.result, repairs ? kRepairDone : 0) << job.message;
  // Narrower than the table's restores column: StoppedBetweenTheRenames can be restored, but here
  // the repair runs and has nothing to offer.
  EXPECT_EQ(job.restorable, GetParam().state == State::kNameMissing || GetParam().state == State::kPartial);
  if (job.restorable) {
    EXPECT_NE(job.message.find("repair --restore"), std::string::npos) << job.message;
  }
  if (repairs) {
    EXPECT_EQ(Names(folder), (std::set<std::string>{kName, backup.filename()}));
    // Holds for both repairing rows: without a backup the repair has to make one, and with the
    // link the backup must keep its bytes while the other name gets the repaired file.
    EXPECT_TRUE(ReadFileBytes(backup) == original);
    EXPECT_TRUE(IsFinishedRecording(path));
  } else {
    EXPECT_EQ(Names(folder), names);
    EXPECT_TRUE((fs::exists(path) ? ReadFileBytes(path) : Bytes{}) == before);
  }
}

using N = Layout::Name;
// A restore is expected only where the recording's name is missing, is a link to the backup or
// holds the start of that backup's repaired file. PartOfAnotherRepair shows that being cut short
// is not enough: the part must belong to the recording in the backup, or restoring would lose
// other data.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RepairRestore,
    testing::Values(Layout{"NoBackup", N::kOriginal, State::kNoBackup, false},
                    Layout{"Repaired", N::kRepaired, State::kFinished, false},
                    Layout{"StoppedBetweenTheRenames", N::kLinkToBackup, State::kSameFile, true},
                    Layout{"NameMissing", N::kMissing, State::kNameMissing, true},
                    Layout{"PartOfTheHeader", N::kHeaderPart, State::kPartial, true},
                    Layout{"PartOfTheData", N::kDataPart, State::kPartial, true},
                    Layout{"PartOfTheFiller", N::kFillerPart, State::kPartial, true},
                    Layout{"AnotherRecording", N::kOtherRecording, State::kOwnData, false},
                    Layout{"PartOfAnotherRepair", N::kOtherPartial, State::kOwnData, false}),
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
