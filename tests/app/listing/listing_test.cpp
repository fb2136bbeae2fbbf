// The list as the main view manages it, on the real catalogue with
// recordings written at test time and a scripted player.
#include <QDir>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/listing/recording_listing.h"
#include "platform/scripted_dialogs.h"
#include "recordings/data_dir.h"
#include "recordings/recording_file.h"
#include "recordings/recording_list.h"
#include "recordings/synthetic_files.h"
#include "skin/local_strings.h"
#include "support/catalogue_sink.h"
#include "support/test_paths.h"

namespace {

class ScriptedListingPlayback : public IListingPlayback {
 public:
  QString CurrentKey() const override { return currentKey; }
  void SetCurrentIndex(int row) override { currentIndex = row; }
  void StopPlayback() override {
    ++stops;
    currentKey.clear();
    currentIndex = -1;
  }
  int OpenRecording(int row) override {
    opened.push_back(row);
    if (onOpen) onOpen();
    return 1;
  }
  std::function<void()> onOpen;

  QString currentKey;
  int currentIndex = -1;
  int stops = 0;
  std::vector<int> opened;
};

class ListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  // A recording the catalogue accepts: 0MDD1230 + suffix.
  QString Make(const QString& name, bool readOnly = false, const QString& sub = {}) {
    QDir(dir.path()).mkpath(sub.isEmpty() ? "." : sub);
    const QString path = QDir(dir.filePath(sub)).filePath(name);
    EXPECT_TRUE(WriteRecording(path, CameraMp4Header(), 10 * kMiB));
    if (readOnly) ::chmod(QFile::encodeName(path).constData(), 0444);
    return path;
  }
  static QString Name(int day) { return QString("01%1").arg(day, 2, 10, QChar('0')) + "123000012.mp4"; }
  // The rows' file names (their keys are whole paths).
  QStringList Keys() const {
    QStringList out;
    for (int r = 0; r < list.RowCount(); ++r) out << RecordingFileName(list.RowKey(r));
    return out;
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (int r = list.NextSelectedRow(); r >= 0; r = list.NextSelectedRow(r + 1)) out.push_back(r);
    return out;
  }
  void AddDays(int from, int to) {
    for (int day = from; day <= to; ++day) ASSERT_EQ(listing.AddFile(Make(Name(day))), 1);
  }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  DataDirStruct catalogue{ShownIn(dialogs)};
  MemoryRecordingList list;
  ScriptedListingPlayback playback;
  RecordingListing listing{catalogue, list, playback};
};

TEST_F(ListingTest, ADropAddsInTheDroppedOrderAndOpensTheFirstAddedRow) {
  AddDays(1, 1);
  const QString folder = dir.filePath("card");
  Make(Name(5), false, "card");
  Make(Name(6), false, "card");
  const QString a = Make(Name(9)), b = Make(Name(3));
  listing.RefillList(FlagNormal);
  listing.DropBegin();
  listing.DropItem(true, folder);
  listing.DropItem(false, a);
  listing.DropItem(false, b);
  listing.DropEnd();
  ASSERT_EQ(list.RowCount(), 5);
  EXPECT_EQ(Keys().mid(1), QStringList({Name(5), Name(6), Name(9), Name(3)}));
  EXPECT_EQ(playback.opened, std::vector<int>{1});
  EXPECT_EQ(listing.Filter(), FilterAll);

  // Only paths already listed: nothing opens, the drop tells both in one
  // message.
  const int told = int(dialogs.MessageTexts().size());
  listing.DropBegin();
  listing.DropItem(false, a);
  listing.DropItem(false, b);
  listing.DropEnd();
  EXPECT_EQ(playback.opened, std::vector<int>{1});
  EXPECT_EQ(dialogs.MessageTexts().size(), std::size_t(told + 1));
}

// The message about what an add refused never holds its first recording
// back: playback starts, then the one message comes.
TEST_F(ListingTest, AnAddStartsItsFirstRecordingBeforeItTellsWhatItRefused) {
  Make(Name(1), false, "card");
  Make(Name(2), false, "card");
  Make("0199123000012.mp4", false, "card");  // day 99
  Make("0198123000012.mp4", false, "card");
  int toldWhenOpened = -1;
  playback.onOpen = [&] { toldWhenOpened = int(dialogs.MessageTexts().size()); };
  listing.OpenFolder(dir.filePath("card"));
  EXPECT_EQ(playback.opened, std::vector<int>{0});
  EXPECT_EQ(toldWhenOpened, 0);
  EXPECT_EQ(dialogs.MessageTexts().size(), 1u);
}

TEST_F(ListingTest, FolderAndFileDialogsOpenTheFirstNewRowOnlyWhenRowsWereAdded) {
  AddDays(1, 2);
  Make(Name(7), false, "more");
  listing.OpenFolder("");
  listing.OpenFolder(dir.filePath("empty-or-missing"));
  EXPECT_TRUE(playback.opened.empty());
  listing.OpenFolder(dir.filePath("more"));
  EXPECT_EQ(playback.opened, std::vector<int>{2});
  listing.OpenFiles({Make(Name(8)), dir.filePath("notes.txt"), Make(Name(9))});
  EXPECT_EQ(playback.opened, std::vector<int>({2, 3}));
  EXPECT_EQ(list.RowCount(), 5);
  listing.OpenFiles({dir.filePath(Name(8))});
  EXPECT_EQ(playback.opened.size(), 2u);
}

TEST_F(ListingTest, HeaderClicksSortAndKeepTheRememberedRowSelected) {
  AddDays(1, 1);
  listing.ToggleSort(1);
  EXPECT_EQ(listing.SortOrder(), 1) << "one row: nothing happens";
  AddDays(2, 4);
  list.SetRowSelected(1, true);
  list.SetSelectionMark(1);
  listing.ToggleSort(2);
  EXPECT_EQ(Keys(), QStringList({Name(4), Name(3), Name(2), Name(1)}));
  EXPECT_EQ(Selected(), std::vector<int>{2});
  listing.ToggleSort(2);
  EXPECT_EQ(Keys(), QStringList({Name(1), Name(2), Name(3), Name(4)}));
  EXPECT_EQ(Selected(), std::vector<int>{1});
  EXPECT_EQ(list.SelectionMark(), 1);
}

TEST_F(ListingTest, ThePlayingRecordingStaysSelectedAndItsIndexFollows) {
  AddDays(1, 4);
  playback.currentKey = dir.filePath(Name(1));
  playback.currentIndex = 0;
  list.SetRowSelected(0, true);
  list.SetSelectionMark(0);
  listing.ToggleSort(2);
  EXPECT_EQ(playback.currentIndex, 3);
  EXPECT_EQ(Selected(), std::vector<int>{3});
  listing.ToggleSort(2);
  EXPECT_EQ(playback.currentIndex, 0);
  EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(ListingTest, AClickOnTheTypeColumnGroupsOnlyUnderTheAllFilter) {
  AddDays(1, 2);
  listing.AddFile(Make(Name(3), true));
  listing.AddFile(Make(Name(4), true));
  listing.ToggleSort(1);  // descending, grouped: normal first
  EXPECT_EQ(Keys(), QStringList({Name(1), Name(2), Name(3), Name(4)}));
  listing.ToggleSort(1);  // ascending, grouped: read-only first
  EXPECT_EQ(Keys(), QStringList({Name(3), Name(4), Name(1), Name(2)}));
  listing.RefillList(FlagNormal);
  EXPECT_EQ(Keys(), QStringList({Name(1), Name(2)}));
  listing.ToggleSort(1);
  EXPECT_EQ(Keys(), QStringList({Name(2), Name(1)})) << "sorted, not grouped";
}

// After a delete the row before the first one gone is selected and
// remembered (the new first row when the first went); deleting the playing
// row stops playback.
TEST_F(ListingTest, DeletingSelectsTheRowBefore) {
  struct Case {
    const char* what;
    int days;
    std::vector<int> deleted;
    bool firstPlays;
    int remainingDays;  // the days left, in order, as a string of digits
    int selected;
    int rememberedDay;
  };
  const Case cases[] = {
      {"the last three of ten", 10, {7, 8, 9}, false, 1234567, 6, 7},
      {"the first, playing", 3, {0}, true, 23, 0, 2},
      {"a middle row", 3, {1}, false, 13, 0, 1},
  };
  for (const Case& c : cases) {
    for (int r = list.RowCount() - 1; r >= 0; --r) list.SetRowSelected(r, true);
    listing.DeleteSelected();
    playback.stops = 0;
    AddDays(1, c.days);
    for (int r = 0; r < list.RowCount(); ++r) list.SetRowSelected(r, false);
    for (int r : c.deleted) list.SetRowSelected(r, true);
    list.SetSelectionMark(c.deleted.back());
    playback.currentKey = c.firstPlays ? dir.filePath(Name(1)) : QString();
    listing.DeleteSelected();
    QStringList remaining;
    for (QChar day : QString::number(c.remainingDays)) remaining << Name(day.digitValue());
    EXPECT_EQ(Keys(), remaining) << c.what;
    EXPECT_EQ(catalogue.EntryCount(), remaining.size()) << c.what;
    EXPECT_EQ(Selected(), std::vector<int>{c.selected}) << c.what;
    EXPECT_EQ(list.SelectionMark(), c.selected) << c.what;
    EXPECT_EQ(listing.RememberedKey(), dir.filePath(Name(c.rememberedDay))) << c.what;
    EXPECT_EQ(playback.stops, c.firstPlays ? 1 : 0) << c.what;
  }
}

TEST_F(ListingTest, ADeletedPathCanBeAddedAgainAndNothingSelectedDeletesNothing) {
  AddDays(1, 3);
  list.SetRowSelected(0, true);
  listing.DeleteSelected();
  EXPECT_EQ(listing.AddFile(dir.filePath(Name(1))), 1);
  for (int r = 0; r < list.RowCount(); ++r) list.SetRowSelected(r, false);
  listing.DeleteSelected();
  EXPECT_EQ(list.RowCount(), 3);
}

TEST_F(ListingTest, RefillingFiltersAndResetsTheOrder) {
  AddDays(1, 2);
  listing.AddFile(Make(Name(3), true));
  listing.ToggleSort(2);
  listing.RefillList(FlagReadOnly);
  EXPECT_EQ(Keys(), QStringList{Name(3)});
  EXPECT_EQ(listing.SortOrder(), 1);
  listing.RefillList(FilterAll);
  EXPECT_EQ(Keys(), QStringList({Name(1), Name(2), Name(3)}));
}

TEST(FilterMenu, TicksExactlyTheCurrentFilter) {
  for (int filter : {FilterAll, FlagNormal, FlagReadOnly}) {
    const std::vector<FilterMenuItem> items = FilterMenuItems(filter);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, ID_FILTER_ALL);
    EXPECT_EQ(items[0].stringNumber, 175);
    EXPECT_EQ(items[1].stringNumber, 165);
    EXPECT_EQ(items[2].stringNumber, 166);
    int ticked = 0;
    for (const FilterMenuItem& item : items) {
      ticked += item.ticked;
      if (item.ticked) {
        EXPECT_EQ(FilterForCommand(item.command), filter);
      }
    }
    EXPECT_EQ(ticked, 1);
  }
}

}  // namespace
