#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native_path.h"
#include "platform/scripted_dialogs.h"
#include "recordings/data_dir.h"
#include "skin/local_strings.h"
#include "support/catalogue_sink.h"
#include "support/qt_printers.h"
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
  DataDirStruct catalogue{ShownIn(dialogs)};
  MemoryRecordingList list;
};

TEST_F(DataDirTest, NameRules) {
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
    const int before = int(dialogs.MessageTexts().size());
    EXPECT_EQ(catalogue.AddFile(path, list), c.added) << c.name;
    const QStringList shown = dialogs.MessageTexts().mid(before);
    if (c.message)
      EXPECT_EQ(shown, QStringList{Str(c.message) + "\n( " + path + " )"}) << c.name;
    else
      EXPECT_TRUE(shown.isEmpty()) << c.name;
  }
  const RecordingEntry* mp4 = catalogue.Entry(dir.filePath("0101123000012.mp4"));
  ASSERT_TRUE(mp4);
  EXPECT_EQ(std::vector<int>({mp4->year, mp4->month, mp4->day, mp4->hour, mp4->minute, mp4->second}),
            std::vector<int>({2014, 1, 1, 12, 30, 0}));
  const RecordingEntry* avi = catalogue.Entry(dir.filePath("20140315_101530.avi"));
  ASSERT_TRUE(avi);
  EXPECT_EQ(std::vector<int>({avi->year, avi->month, avi->day, avi->hour, avi->minute, avi->second}),
            std::vector<int>({2014, 3, 15, 10, 15, 30}));
  EXPECT_EQ(avi->track.videoFrames, 90);
  EXPECT_EQ(avi->kind, KindAvi);
  // Upper-case names are listed lower-cased.
  EXPECT_EQ(list.RowText(1, 3), "0101123000013.mp4");
  EXPECT_EQ(list.RowKey(1), dir.filePath("0101123000013.MP4"));
  EXPECT_EQ(list.RowText(0, 2), "01-01 12:30");
  EXPECT_EQ(list.RowText(0, 0), Str(165));
  EXPECT_EQ(list.RowText(0, 1), Str(165));
}

TEST_F(DataDirTest, DuplicatesAndProbeRefusals) {
  const QString a = Make("0101123000012.mp4");
  EXPECT_EQ(catalogue.AddFile(a, list), 1);
  EXPECT_EQ(catalogue.AddFile(a, list), 0);
  // The same file under another spelling of its path is the same recording.
  const QString again = dir.path() + "/./sub/../0101123000012.mp4";
  EXPECT_EQ(catalogue.AddFile(again, list), 0);
  // The same name on another card is another recording.
  const QString b = Make("0101123000012.MP4", CameraMp4Header(), false, "other");
  EXPECT_EQ(catalogue.AddFile(b, list), 1);
  // Bytes that are no camera's recording can be read, just not played.
  const QString c = Make("0101123100012.mp4", CameraMp4Header("Other"));
  EXPECT_EQ(catalogue.AddFile(c, list), 0);
  QByteArray noise(4096, 0);
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) >> 3);
  const QString n = Make("0101123300012.mp4", noise);
  EXPECT_EQ(catalogue.AddFile(n, list), 0);
  const QString d = Make("0101123200012.mp4");
  QFile writer(d);
  ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
  EXPECT_EQ(catalogue.AddFile(d, list), 0);
  writer.close();
  const QString fifo = dir.filePath("0101123400012.mp4");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  EXPECT_EQ(catalogue.AddFile(fifo, list), 0);
  EXPECT_EQ(dialogs.MessageTexts(),
            QStringList({Str(170) + "\n( " + a + " )", Str(170) + "\n( " + again + " )", Str(263) + "\n( " + c + " )",
                         Str(263) + "\n( " + n + " )", Str(215) + "\n( " + d + " )",
                         Str(237) + "\n( " + fifo + " )"}));
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(catalogue.EntryCount(), 2);
  EXPECT_EQ(list.RowKey(1), b);
  EXPECT_EQ(list.RowText(1, 3), "0101123000012.mp4");
}

TEST_F(DataDirTest, FolderOrderGroupingAndFilters) {
  Make("0101123000012.mp4");
  Make("0202123000012.mp4", CameraMp4Header(), true);
  Make("0303123000012.mp4");
  Make("0404123000012.mp4", CameraMp4Header(), true);
  Make("readme.txt", "text");
  EXPECT_EQ(catalogue.AddFolder(dir.path(), list), 1);
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());

  auto fill = [&](int filter, int order, bool grouped) {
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
  EXPECT_EQ(fill(FlagNormal, 1, true), QStringList({b, d, a, c}));
  EXPECT_EQ(Column(1), QStringList({Str(166), Str(166), Str(165), Str(165)}));
  EXPECT_EQ(fill(FilterAll, 0, true), QStringList({a, c, b, d}));

  DataDirStruct empty{ShownIn(dialogs)};
  MemoryRecordingList untouched;
  untouched.AppendRow({"x", "x", "x", "x"}, "x");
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

  const QString key = path;
  int count = -1;
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);
  EXPECT_EQ(count, -1);
  RecordingEntry* e = catalogue.LoadTrack(key);
  ASSERT_TRUE(e);
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 150);
  const GpsSample* samples = catalogue.GetTrack(key, &count);
  ASSERT_TRUE(samples);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(samples[2].latMicro, 117300);
  EXPECT_EQ(catalogue.FreeTrack(key), 1);
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 150);
  catalogue.LoadTrack(key);
  EXPECT_TRUE(catalogue.GetTrack(key, &count));

  // A file that another program writes cannot be read: string 215, no path.
  catalogue.FreeTrack(key);
  {
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    catalogue.LoadTrack(key);
  }
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(215)});
  EXPECT_EQ(catalogue.GetTrack(key, &count), nullptr);

  const QString unfinished = Make("0202123000012.mp4", QByteArray::fromHex("00000002091000000017"));
  ASSERT_EQ(catalogue.AddFile(unfinished, list), 1);
  catalogue.LoadTrack(unfinished);
  EXPECT_EQ(catalogue.RepairOffered, 1);
  EXPECT_EQ(catalogue.GetVideoFrameCount(unfinished), 0);
  catalogue.LoadTrack(key);
  EXPECT_EQ(catalogue.RepairOffered, 0);

  EXPECT_EQ(catalogue.GetRecordingPath(key), path);
  EXPECT_EQ(catalogue.RemoveEntry(key), 1);
  EXPECT_EQ(catalogue.RemoveEntry(QString()), 0);
  EXPECT_EQ(catalogue.GetRecordingPath(key), QString());
  EXPECT_EQ(catalogue.GetVideoFrameCount(key), 0);
  EXPECT_EQ(catalogue.LoadTrack(key), nullptr);
}

// An AVI recording's sidecar that is there but cannot be read is said, with
// its name and the reason; the recording plays without GPS data. A missing
// sidecar says nothing.
TEST_F(DataDirTest, ASidecarThatCannotBeReadIsSaid) {
  const QByteArray rmc = Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  const QByteArray good = QByteArray("KESP\0", 5) + char(rmc.size()) + rmc;
  enum class Side { kMissing, kReadable, kFolder, kPipe, kDanglingLink, kTooLarge, kFolderAfterTheAdd };
  struct Case {
    const char* what;
    Side side;
    const char* reason;  // nullptr: nothing is said
  };
  const Case cases[] = {
      {"missing", Side::kMissing, nullptr},
      {"readable", Side::kReadable, nullptr},
      {"a folder", Side::kFolder, "a folder, not a file"},
      {"a named pipe", Side::kPipe, "not a regular file (a named pipe)"},
      {"a link to nothing", Side::kDanglingLink, "a link to a file that cannot be opened: no such file"},
      {"too large", Side::kTooLarge, "too large (70005 bytes; at most 65539)"},
      {"a folder once listed", Side::kFolderAfterTheAdd, "a folder, not a file"},
  };
  std::vector<std::pair<QString, QString>> said;
  DataDirStruct sidecars([&said](const CatalogueMessage& m) { said.emplace_back(m.text, m.details); });
  for (const Case& c : cases) {
    const QString sub = QString::number(static_cast<int>(c.side));
    const QString path = Make("20140101_123300.avi", AviHeader(90, 1920, 1080), false, sub);
    const QString sidecar = QDir(dir.filePath(sub)).filePath("20140101_123300.DAT");
    const QByteArray name = NativePath(sidecar);
    switch (c.side) {
      case Side::kMissing: break;
      case Side::kReadable:
      case Side::kFolderAfterTheAdd: ASSERT_TRUE(WriteRecording(sidecar, good)); break;
      case Side::kFolder: ASSERT_EQ(::mkdir(name.constData(), 0700), 0); break;
      case Side::kPipe: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
      case Side::kDanglingLink: ASSERT_EQ(::symlink("nowhere.DAT", name.constData()), 0); break;
      case Side::kTooLarge: ASSERT_TRUE(WriteRecording(sidecar, good + QByteArray(70005 - good.size(), 'x'))); break;
    }
    ASSERT_EQ(sidecars.AddFile(path, list), 1) << c.what;
    if (c.side == Side::kFolderAfterTheAdd) {
      ASSERT_TRUE(QFile::remove(sidecar));
      ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
    }
    said.clear();
    ASSERT_TRUE(sidecars.LoadTrack(path)) << c.what;
    int count = 0;
    if (!c.reason) {
      EXPECT_TRUE(said.empty()) << c.what;
      EXPECT_EQ(sidecars.GetTrack(path, &count) != nullptr, c.side == Side::kReadable) << c.what;
      continue;
    }
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0].first, Str(243).arg("20140101_123300.DAT", c.reason)) << c.what;
    EXPECT_EQ(said[0].second, sidecar + ": " + c.reason) << c.what;
    EXPECT_EQ(sidecars.GetTrack(path, &count), nullptr) << c.what;
  }
}

TEST_F(DataDirTest, RowsFollowTheRecordingTimeWhateverTheFolderOrder) {
  struct Case {
    const char* what;
    QStringList created;  // in this order, as a file system may list them
    QStringList byTime;
  };
  const Case cases[] = {
      {"one day of MP4s",
       {"0101090200012.mp4", "0101090000012.mp4", "0102000000012.mp4", "0101090100012.mp4"},
       {"0101090000012.mp4", "0101090100012.mp4", "0101090200012.mp4", "0102000000012.mp4"}},
      {"AVI names carry the year",
       {"20150101_000000.avi", "20141231_235959.avi", "20140101_000001.avi"},
       {"20140101_000001.avi", "20141231_235959.avi", "20150101_000000.avi"}},
      {"both kinds, by time of day and seconds",
       {"0101090100012.mp4", "20140101_090030.avi", "0101090000012.mp4", "20140101_090000.avi"},
       {"0101090000012.mp4", "20140101_090000.avi", "20140101_090030.avi", "0101090100012.mp4"}},
  };
  for (const Case& c : cases) {
    QTemporaryDir card;
    for (const QString& name : c.created)
      WriteRecording(QDir(card.path()).filePath(name),
                     name.endsWith("avi") ? AviHeader(90, 1920, 1080) : CameraMp4Header(), 10 * kMiB);
    DataDirStruct catalogue{ShownIn(dialogs)};
    MemoryRecordingList list;
    auto names = [&] {
      QStringList out;
      for (int r = 0; r < list.RowCount(); ++r) out << list.RowText(r, 3);
      return out;
    };
    ASSERT_EQ(catalogue.AddFolder(card.path(), list), 1);
    EXPECT_EQ(names(), c.byTime) << c.what;
    auto fill = [&](int order, ListOrderBy by) {
      list.DeleteAllRows();
      catalogue.FillList(list, FilterAll, order, false, by);
      return names();
    };
    EXPECT_EQ(fill(1, ListOrderBy::Time), c.byTime) << c.what;
    EXPECT_EQ(fill(0, ListOrderBy::Time), QStringList(c.byTime.rbegin(), c.byTime.rend())) << c.what;
    QStringList byName = c.byTime;
    byName.sort();
    EXPECT_EQ(fill(1, ListOrderBy::Name), byName) << c.what;
  }
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(DataDirTest, ACardsRootListsItsSubfoldersDownToThreeLevels) {
  const QString card = dir.filePath("card");
  Make("0101090000012.mp4", CameraMp4Header(), false, "card/DCIM/100MEDIA");
  Make("0101090100012.mp4", CameraMp4Header(), false, "card/Normal");
  Make("0101090200012.mp4", CameraMp4Header(), false, "card/a/b/c");
  Make("0101090300012.mp4", CameraMp4Header(), false, "card/a/b/c/d");  // four levels down
  ASSERT_TRUE(QFile::link(card, card + "/a/loop"));
  ASSERT_TRUE(QFile::link(dir.filePath("card/Normal"), card + "/Event"));  // the same folder again
  EXPECT_EQ(catalogue.AddFolder(card, list), 1);
  EXPECT_EQ(Column(3), QStringList({"0101090000012.mp4", "0101090100012.mp4", "0101090200012.mp4"}));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty()) << dialogs.MessageTexts().join('|').toStdString();

  // Folders without any recording say so, naming the folder, once.
  Make("notes.txt", "text", false, "other/sub");
  QDir(dir.path()).mkpath("empty");
  for (const QString& folder : {dir.filePath("other"), dir.filePath("empty"), dir.filePath("missing")}) {
    const int before = int(dialogs.MessageTexts().size());
    EXPECT_EQ(catalogue.AddFolder(folder, list), 1);
    const int number = folder.endsWith("missing") ? 237 : 262;
    EXPECT_EQ(dialogs.MessageTexts().mid(before), QStringList{Str(number) + "\n( " + folder + " )"});
  }
  EXPECT_EQ(list.RowCount(), 3);
}

TEST_F(DataDirTest, TwoCardsWithTheSameNamesAreListedSideBySide) {
  for (const char* card : {"card1", "card2"})
    for (const char* name : {"0101090000012.mp4", "0101090100012.mp4"})
      Make(name, CameraMp4Header(), false, card);
  catalogue.AddFolder(dir.filePath("card1"), list);
  catalogue.AddFolder(dir.filePath("card2"), list);
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.RowKey(2), dir.filePath("card2/0101090000012.mp4"));
  list.DeleteAllRows();
  catalogue.FillList(list, FilterAll, 1, false);
  EXPECT_EQ(Column(3), QStringList({"0101090000012.mp4", "0101090000012.mp4", "0101090100012.mp4",
                                    "0101090100012.mp4"}));
  EXPECT_EQ(list.RowKey(0), dir.filePath("card1/0101090000012.mp4")) << "ties go by the whole path";
  // Removing one card's recording leaves the other's.
  catalogue.RemoveEntry(list.RowKey(0));
  EXPECT_TRUE(catalogue.Entry(dir.filePath("card2/0101090000012.mp4")));
}

TEST_F(DataDirTest, OneAddTellsItsRefusalsInOneMessage) {
  for (int minute = 0; minute < 12; ++minute)
    Make(QString::asprintf("010109%02d00012.mp4", minute));
  // A backup of our repair beside its recording is passed over without a
  // word; one without its recording is told.
  Make("original_0101090000012.mp4");
  Make("original_0202090000012.mp4");
  catalogue.AddFolder(dir.path(), list);
  ASSERT_EQ(list.RowCount(), 12);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(171) + "\n( " + dir.filePath("original_0202090000012.mp4") + " )"});

  catalogue.AddFolder(dir.path(), list);
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  const DialogQuestion& told = dialogs.Questions().back();
  EXPECT_TRUE(told.text.startsWith(Str(261).arg(13))) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains(Str(170) + " (12)"));
  EXPECT_TRUE(told.text.contains(Str(171) + " (1)"));
  EXPECT_TRUE(told.text.contains("0101090400012.mp4"));
  EXPECT_FALSE(told.text.contains("0101091100012.mp4")) << "only the first few names";
  for (int minute = 0; minute < 12; ++minute)
    EXPECT_TRUE(told.details.contains(dir.filePath(QString::asprintf("010109%02d00012.mp4", minute)))) << minute;
  EXPECT_EQ(list.RowCount(), 12);

  // A batch spans several calls: a drop of files and folders.
  catalogue.BeginAdd();
  catalogue.AddFile(dir.filePath("0101090000012.mp4"), list);
  catalogue.AddFolder(dir.path(), list);
  EXPECT_EQ(dialogs.Questions().size(), 2u);
  catalogue.EndAdd();
  EXPECT_EQ(dialogs.Questions().size(), 3u);
  EXPECT_TRUE(dialogs.Questions().back().text.startsWith(Str(261).arg(14)));
}

TEST_F(DataDirTest, NamesThatAreNotUtf8AreKeptAsTheirBytes) {
  const QByteArray root = QFile::encodeName(dir.path());
  const QByteArray folder = root + "/Fahrt-\xe9t\xe9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray recording = folder + "/01011230\xff" "0012.mp4";
  const QByteArray notCamera = folder + "/clip-\xfe.mp4";
  for (const QByteArray& name : {recording, notCamera}) {
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray head = CameraMp4Header();
    ASSERT_EQ(::write(fd, head.constData(), head.size()), head.size());
    ASSERT_EQ(::ftruncate(fd, 10 * kMiB), 0);
    ::close(fd);
  }
  catalogue.AddFolder(PathFromNative(folder), list);
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.RowText(0, 3), QString("01011230\uFFFD0012.mp4"));
  const RecordingEntry* e = catalogue.Entry(list.RowKey(0));
  ASSERT_TRUE(e);
  EXPECT_EQ(NativePath(e->path), recording);
  EXPECT_EQ(NativePath(catalogue.GetRecordingPath(list.RowKey(0))), recording);
  // Refused for what it is, shown with replacement characters.
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{Str(171) + "\n( " + DisplayPath(PathFromNative(notCamera)) + " )"});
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
