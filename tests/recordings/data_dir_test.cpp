/*
 * Checks the catalogue of recordings: which file names it takes, which message a refusal shows,
 * how it fills a list and how it loads and frees tracks. The tests write files into a temporary
 * folder, add them to a DataDirStruct and compare its return values, the rows of a
 * MemoryRecordingList and the texts gathered by ScriptedDialogs. The last test works on the list
 * alone, without a catalogue.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/scripted_dialogs.h"
#include "recordings/data_dir.h"
#include "skin/local_strings.h"
#include "support/test_paths.h"
#include "synthetic_files.h"

namespace {

class DataDirTest : public ::testing::Test {
 protected:
  // The expected messages are built from this bundle through Str, so it has to be loaded before
  // the first test runs.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  QString Str(int n) { return LoadLocalString(n, kLangEnglish); }
  // A recording the probe accepts (or the given bytes), under a name.
  QString Make(const QString& name, const QByteArray& bytes = CameraMp4Header(), bool readOnly = false,
               const QString& sub = {}) {
    QDir(dir.path()).mkpath(sub.isEmpty() ? "." : sub);
    const QString path = QDir(dir.filePath(sub)).filePath(name);
    EXPECT_TRUE(WriteRecording(path, bytes, 10 * kMiB));
    // The write permission is taken away only after the content is written, because the file could
    // not be opened for writing afterwards.
    if (readOnly) ::chmod(QFile::encodeName(path).constData(), 0444);
    return path;
  }
  QStringList Column(int c) const {
    QStringList out;
    for (int r = 0; r < list.RowCount(); ++r) out << list.RowText(r, c);
    return out;
  }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  DataDirStruct catalogue;
  MemoryRecordingList list;
};

TEST_F(DataDirTest, NameRules) {
  // A message of 0 stands for silence: notes.txt is refused without a word, while an mp4 or avi
  // file with a bad name brings up string 171.
  struct Case { const char* name; int added; int message; };
  const Case cases[] = {
      {"0101123000012.mp4", 1, 0},
      {"0101123000013.MP4", 1, 0},
      {"0000000000000.mp4", 1, 0},
      {"20140315_101530.avi", 1, 0},
      {"20140315_101560.avi", 0, 171},
      {"1301123000012.mp4", 0, 171},
      {"0101243000012.mp4", 0, 171},
      {"0132123000012.mp4", 0, 171},
      {"0101126000012.mp4", 0, 171},
      {"010112300012.mp4", 0, 171},
      {"01011230000123.mp4", 0, 171},
      {"0a01123000012.mp4", 0, 171},
      {"010112.mp4000.mp4", 0, 171},
      {"notes.txt", 0, 0},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = QString(c.name).endsWith("avi") ? AviHeader(90, 1920, 1080) : CameraMp4Header();
    const QString path = Make(c.name, bytes);
    // The dialogs keep the messages of all cases, so the count before the call marks where this
    // case's own messages begin.
    const int before = int(dialogs.MessageTexts().size());
    EXPECT_EQ(catalogue.AddFile(path, list), c.added) << c.name;
    const QStringList shown = dialogs.MessageTexts().mid(before);
    if (c.message)
      EXPECT_EQ(shown, QStringList{Str(c.message) + "\n( " + path + " )"}) << c.name;
    else
      EXPECT_TRUE(shown.isEmpty()) << c.name;
  }
  const RecordingEntry* mp4 = catalogue.Entry("0101123000012.mp4");
  ASSERT_TRUE(mp4);
  // The digits 0101 1230 give month, day, hour and minute. The name holds no year, yet the entry
  // must say 2014.
  EXPECT_EQ(std::vector<int>({mp4->year, mp4->month, mp4->day, mp4->hour, mp4->minute, mp4->second}),
            std::vector<int>({2014, 1, 1, 12, 30, 0}));
  const RecordingEntry* avi = catalogue.Entry("20140315_101530.avi");
  ASSERT_TRUE(avi);
  EXPECT_EQ(std::vector<int>({avi->year, avi->month, avi->day, avi->hour, avi->minute, avi->second}),
            std::vector<int>({2014, 3, 15, 10, 15, 30}));
  EXPECT_EQ(avi->track.videoFrames, 90);
  EXPECT_EQ(avi->kind, KindAvi);
  // Upper-case names are listed lower-cased.
  EXPECT_EQ(list.RowText(1, 3), "0101123000013.mp4");
  EXPECT_EQ(list.RowKey(1), "0101123000013.mp4");
  EXPECT_EQ(list.RowText(0, 2), "01-01 12:30");
  EXPECT_EQ(list.RowText(0, 0), Str(165));
  EXPECT_EQ(list.RowText(0, 1), Str(165));
}

TEST_F(DataDirTest, DuplicatesAndProbeRefusals) {
  const QString a = Make("0101123000012.mp4");
  EXPECT_EQ(catalogue.AddFile(a, list), 1);
  EXPECT_EQ(catalogue.AddFile(a, list), 0);
  // Another folder and an upper-case ending do not make a new recording: entries are matched by
  // the lower-cased file name, not by the path.
  const QString b = Make("0101123000012.MP4", CameraMp4Header(), false, "other");
  EXPECT_EQ(catalogue.AddFile(b, list), 0);
  const QString c = Make("0101123100012.mp4", CameraMp4Header("Other"));
  EXPECT_EQ(catalogue.AddFile(c, list), 0);
  const QString d = Make("0101123200012.mp4");
  QFile writer(d);
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
  EXPECT_EQ(catalogue.AddFile(d, list), 0);
  writer.close();
  // Each refusal has its own string: 170 for a name already listed, 237 for a file the probe
  // rejects, 215 for one that is open elsewhere. The path follows in brackets.
  EXPECT_EQ(dialogs.MessageTexts(),
            QStringList({Str(170) + "\n( " + a + " )", Str(170) + "\n( " + b + " )",
                         Str(237) + "\n( " + c + " )", Str(215) + "\n( " + d + " )"}));
  EXPECT_EQ(list.RowCount(), 1);
  EXPECT_EQ(catalogue.EntryCount(), 1);
}

TEST_F(DataDirTest, FolderOrderGroupingAndFilters) {
  Make("0101123000012.mp4");
  Make("0202123000012.mp4", CameraMp4Header(), true);
  Make("0303123000012.mp4");
  Make("0404123000012.mp4", CameraMp4Header(), true);
  Make("readme.txt", "text");
  Make("0505123000012.mp4", CameraMp4Header(), false, "sub");
  // Four of the six files are listed. The text file is passed over without a message, and the
  // recording in the subfolder is not picked up.
  EXPECT_EQ(catalogue.AddFolder(dir.path(), list), 1);
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());

  auto fill = [&](int filter, int order, bool grouped) {
    // Clearing the rows first makes Column(3) show this fill alone.
    list.DeleteAllRows();
    EXPECT_EQ(catalogue.FillList(list, filter, order, grouped), 1);
    return Column(3);
  };
  const QString a = "0101123000012.mp4", b = "0202123000012.mp4", c = "0303123000012.mp4",
                d = "0404123000012.mp4";
  EXPECT_EQ(fill(FilterAll, 1, false), QStringList({a, b, c, d}));
  EXPECT_EQ(fill(FilterAll, 0, false), QStringList({d, c, b, a}));
  EXPECT_EQ(fill(FlagReadOnly, 0, false), QStringList({d, b}));
  EXPECT_EQ(fill(FlagNormal, 1, false), QStringList({a, c}));
  // With grouping on, the filter drops no rows: the read-only b and d come first, then a and c.
  // The same filter without grouping listed only a and c.
  EXPECT_EQ(fill(FlagNormal, 1, true), QStringList({b, d, a, c}));
  // This reads the rows left by the fill above: string 166 marks the read-only files and 165 the
  // others.
  EXPECT_EQ(Column(1), QStringList({Str(166), Str(166), Str(165), Str(165)}));
  // Now the normal files lead. Inside each group the names still ascend, although order 0 without
  // grouping lists them in descending order.
  EXPECT_EQ(fill(FilterAll, 0, true), QStringList({a, c, b, d}));

  DataDirStruct empty;
  MemoryRecordingList untouched;
  untouched.AppendRow({"x", "x", "x", "x"}, "x");
  // An empty catalogue returns 0 and leaves the rows already in the list alone.
  EXPECT_EQ(empty.FillList(untouched, FilterAll, 1, false), 0);
  EXPECT_EQ(untouched.RowCount(), 1);
}

TEST_F(DataDirTest, TracksAndRepairOffer) {
  const QByteArray rmc = Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  // The entry is added as a camera file; then the file gets a track (the MP4
  // reader needs no camera box).
  const QString path = Make("0101123000012.mp4");
  ASSERT_EQ(catalogue.AddFile(path, list), 1);
  ASSERT_TRUE(WriteRecording(path, Mp4WithTrack(150, {rmc, rmc, rmc}), 10 * kMiB));

  const QString key = "0101123000012.mp4";
  int count = -1;
  // Adding a file does not load its track. Until LoadTrack runs, GetTrack returns null and leaves
  // the caller's count as it was, here -1.
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);
  EXPECT_EQ(count, -1);
  RecordingEntry* e = catalogue.LoadTrack(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 150);
  const GpsSample* samples = catalogue.GetTrack(key, &count);
  ASSERT_TRUE(samples);
  EXPECT_EQ(count, 3);
  // The latitude 4807.038 means 48 degrees and 7.038 minutes. 7.038 / 60 = 0.1173 degrees, or
  // 117300 millionths; the whole degrees are not part of this field.
  EXPECT_EQ(samples[2].latMicro, 117300);
  EXPECT_EQ(catalogue.FreeTrack(key), 1);
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);
  // Freeing the track drops the samples but keeps the frame count.
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 150);
  catalogue.LoadTrack(key);
  EXPECT_TRUE(catalogue.GetTrack(key, &count));

  // A file that another program writes cannot be read: string 215, no path.
  catalogue.FreeTrack(key);
  {
    // The inner block closes the writer at its end, so the file can be read again by the later
    // load.
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    catalogue.LoadTrack(key);
  }
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(215)});
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);

  const QString unfinished = Make("0202123000012.mp4", QByteArray::fromHex("00000002091000000017"));
  // An unfinished recording is still added to the catalogue; the offer to repair it comes only
  // when its track is loaded.
  ASSERT_EQ(catalogue.AddFile(unfinished, list), 1);
  catalogue.LoadTrack("0202123000012.mp4");
  EXPECT_EQ(catalogue.RepairOffered, 1);
  EXPECT_EQ(catalogue.GetVideoFrameCount("0202123000012.mp4"), 0);
  catalogue.LoadTrack(key);
  // The flag describes the latest load: reading an intact file after the unfinished one sets it
  // back to 0.
  EXPECT_EQ(catalogue.RepairOffered, 0);

  EXPECT_EQ(catalogue.GetRecordingPath(key), path);
  EXPECT_EQ(catalogue.RemoveEntry(key), 1);
  EXPECT_EQ(catalogue.RemoveEntry(QString()), 0);
  // After removal the key behaves like an unknown one: empty path, no frames and a null entry,
  // with no stale data left behind.
  EXPECT_EQ(catalogue.GetRecordingPath(key), QString());
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 0);
  EXPECT_EQ(catalogue.LoadTrack(key), nullptr);
}

TEST(MemoryRecordingListTest, RowsKeysAndSelection) {
  MemoryRecordingList l;
  for (const char* k : {"a", "b", "c"}) l.AppendRow({"t", "t", "d", k}, k);
  l.SetRowSelected(1, true);
  l.SetRowSelected(2, true);
  l.SetSelectionMark(2);
  EXPECT_EQ(l.NextSelectedRow(), 1);
  // Row b goes away together with its selection. Row c moves from 2 to 1, and both its selection
  // and the selection mark must move with it.
  l.DeleteRow(1);
  EXPECT_EQ(l.FindRow("c"), 1);
  EXPECT_EQ(l.SelectionMark(), 1);
  EXPECT_EQ(l.NextSelectedRow(), 1);
  EXPECT_EQ(l.FindRow("b"), -1);
  // A row number past the end is harmless: reading gives an empty string, and deleting changes
  // nothing.
  EXPECT_EQ(l.RowText(5, 0), QString());
  l.DeleteRow(7);
  EXPECT_EQ(l.RowCount(), 2);
}

}  // namespace
