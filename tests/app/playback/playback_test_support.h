#pragma once
// The playback controller on its scripted neighbours and the real catalogue:
// small hand-made recordings (a video track of N samples and the GPS
// sentences the test gives) that the scripted player "plays".
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "app/playback/playback_controller.h"
#include "app/playback/playback_host.h"
#include "app/playback/scripted_player.h"
#include "app/playback/transport_view.h"
#include "platform/scripted_dialogs.h"
#include "recordings/data_dir.h"
#include "recordings/map/scripted_map_page.h"
#include "recordings/recording_list.h"
#include "recordings/synthetic_files.h"
#include "skin/local_strings.h"
#include "support/catalogue_sink.h"
#include "support/test_paths.h"

// Readable failures: texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A $GPRMC sentence of second k of a drive that starts at 12:30:00 on
// 1 January 2014: 'A' with the given speed, or 'V' without a fix.
inline QByteArray RmcSentence(int k, char status = 'A', double knots = 10.0) {
  const QByteArray time = QByteArray::number(123000 + (k / 60) * 100 + k % 60).rightJustified(6, '0');
  if (status == 'V') return Nmea("GPRMC," + time + ",V,,,,,,,010114,,,N");
  return Nmea("GPRMC," + time + ",A,3734.0000,N,12658.6778,E," + QByteArray::number(knots, 'f', 1) +
              ",0.0,010114,,,A");
}

inline std::vector<QByteArray> Drive(int seconds, char status = 'A') {
  std::vector<QByteArray> out;
  for (int k = 0; k < seconds; ++k) out.push_back(RmcSentence(k, status, 10.0 + k));
  return out;
}

// An MP4 recording the probe takes for the camera's, with its tracks.
inline QByteArray CameraMp4WithTrack(int frames, const std::vector<QByteArray>& sentences) {
  return Mp4WithTrack(frames, sentences, Box("udta", Box("VORK", "Pelvar")));
}

inline std::string Text(const QString& s) { return s.toStdString(); }
inline std::string Text(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

class PlaybackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName()))); }

  static QString Str(int n) { return LoadLocalString(n, kLangEnglish); }

  // Writes a recording the catalogue accepts and adds it to the list.
  QString Add(const QString& name, int frames = 150, const std::vector<QByteArray>& sentences = Drive(5)) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteRecording(path, CameraMp4WithTrack(frames, sentences), 10 * kMiB));
    EXPECT_EQ(catalogue.AddFile(path, list), 1) << name.toStdString();
    return path;
  }
  // Three recordings one after another: rows 0, 1, 2.
  void AddThree() {
    Add("0101123000012.mp4");
    Add("0101123100012.mp4");
    Add("0101123200012.mp4");
  }
  void Select(std::initializer_list<int> rows, int mark) {
    for (int r = 0; r < list.RowCount(); ++r) list.SetRowSelected(r, false);
    for (int r : rows) list.SetRowSelected(r, true);
    list.SetSelectionMark(mark);
  }
  // The name of the recording the player has open, "" when none.
  QString Playing() const { return player.IsOpen() ? QString::fromUtf8(player.openFileName) : QString(); }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  DataDirStruct catalogue{ShownIn(dialogs)};
  MemoryRecordingList list;
  ScriptedPlayer player;
  RecordingTransportView view;
  ScriptedPlaybackHost host;
  ScriptedMapPage map;
  PlaybackController controller{player, view, host, map, catalogue, list, kLangEnglish};
};
