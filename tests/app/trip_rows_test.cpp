// Trips in the real view's list, on a card from the camera writer: the trip
// toggle groups the rows under a heading per trip, the gap setting and the
// unit change the grouping and its texts, and toggled off the list is as it
// was. The recordings' own rows keep their numbers throughout.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

#include "platform/app_settings.h"
#include "platform/message_ids.h"
#include "real_view_fixture.h"
#include "recordings/recording_file.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"
#include "support/trip_card.h"

namespace {

class TripRowsTest : public RealViewTest {
 protected:
  static void SetUpTestSuite() {
    RealViewTest::SetUpTestSuite();
    card = new QTemporaryDir;
    const QString error = WriteTripCard(card->path());
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }
  static void TearDownTestSuite() { delete card; }
  void SetUp() override {
    RealViewTest::SetUp();
    SetUserSettingsFolder(config.path());
  }
  void TearDown() override { SetUserSettingsFolder({}); }

  static void Drain() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // What the list shows, row by row: a heading's text in brackets, else the
  // recording's name without its extension.
  QStringList Shown() const {
    QStringList out;
    const CSkinListCtrl& list = view->ListPanel().List();
    for (int w = 0; w < list.RowCount(); ++w)
      out << (list.IsHeadingRow(w) ? "[" + list.RowText(w, 1) + "]" : list.RowText(w, 3).left(13));
    return out;
  }
  // The shown rows with the headings' texts reduced to "T".
  QStringList Shape() const {
    QStringList out = Shown();
    for (QString& s : out)
      if (s.startsWith('[')) s = "T";
    return out;
  }
  QStringList Keys() const {
    QStringList out;
    SkinRecordingList& rows = view->ListPanel().Rows();
    for (int r = 0; r < rows.RowCount(); ++r) out << RecordingFileName(rows.RowKey(r)).left(13);
    return out;
  }
  void Toggle() {
    view->ListPanel().TripsButton()->click();
    Drain();
  }

  static QTemporaryDir* card;
  QTemporaryDir config;
};
QTemporaryDir* TripRowsTest::card = nullptr;

const QStringList kNames = {"0101123000011", "0101123000012", "0101123000013",
                            "0101123000014", "0101123100015", "0101123100016"};

TEST_F(TripRowsTest, TheToggleGroupsTheRowsUnderTripsAndOffRestoresTheList) {
  view->AddPaths({card->path()});
  Drain();
  const QStringList plain = Shown();
  ASSERT_EQ(plain, kNames);

  Toggle();
  ASSERT_TRUE(view->ListPanel().TripsShown());
  EXPECT_EQ(Shape(), (QStringList{"T", kNames[0], kNames[1], kNames[2], "T", kNames[3], "T", kNames[4], "T",
                                  kNames[5]}));
  const QStringList shown = Shown();
  // The three recordings' span (the last one ends 5.005 s after 12:30:12),
  // their route's length and top speed.
  EXPECT_TRUE(QRegularExpression(R"(^\[Trip 01-01 12:30:00 – 12:30:17 · \d+0 m · up to \d+ km/h\]$)")
                  .match(shown[0])
                  .hasMatch())
      << shown[0].toStdString();
  EXPECT_TRUE(shown[6].contains("Unfinished recording")) << shown[6].toStdString();
  // The same length and top speed as the tool's trips.
  const ProcessRun tool = RunProgram(TestBinFile("roavix-tool"), {"trips", card->path()});
  ASSERT_EQ(tool.exitCode, 0) << tool.err.constData();
  const QJsonObject first = QJsonDocument::fromJson(tool.out).object()["trips"].toArray()[0].toObject();
  EXPECT_TRUE(shown[0].contains(QString(" %1 m ").arg(std::round(first["distanceMetres"].toDouble() / 10) * 10)))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QString("up to %1 km/h").arg(std::round(first["maxSpeedKmh"].toDouble()))))
      << shown[0].toStdString();
  // The list's rows are the recordings still: the headings are not rows.
  EXPECT_EQ(Keys(), kNames);
  SkinRecordingList& rows = view->ListPanel().Rows();
  EXPECT_EQ(rows.FindRow(rows.RowKey(3)), 3);

  // A double click on a heading plays the trip's first recording.
  auto& selectOnly = static_cast<SelectOnlyPlayback&>(view->Playback());
  CSkinListCtrl& list = view->ListPanel().List();
  emit list.itemDoubleClicked(list.topLevelItem(4), 0);
  EXPECT_EQ(selectOnly.LastOpenedRow(), 3);

  // In mph the distance is in miles.
  view->OnSpeedUnitShown(true);
  EXPECT_TRUE(QRegularExpression(R"( 0\.\d\d mi · up to \d+ mph\]$)").match(Shown()[0]).hasMatch())
      << Shown()[0].toStdString();
  view->OnSpeedUnitShown(false);

  // A wider gap from the settings joins the fourth recording; a bad one is
  // the default.
  WriteSetting("Settings", "tripGapSeconds", 30);
  view->ListPanel().RefreshTrips();
  EXPECT_EQ(Shape(), (QStringList{"T", kNames[0], kNames[1], kNames[2], kNames[3], "T", kNames[4], "T", kNames[5]}));
  WriteSetting("Settings", "tripGapSeconds", "soon");
  view->ListPanel().RefreshTrips();
  EXPECT_EQ(Shape().count("T"), 4);

  // The order reversed: the trips follow, each heading over its run.
  SendMessage(view->Handle(), WM_LIST_HEADER_CLICK, 0, 150);
  Drain();
  EXPECT_EQ(Shape(), (QStringList{"T", kNames[5], "T", kNames[4], "T", kNames[3], "T", kNames[2], kNames[1],
                                  kNames[0]}));
  SendMessage(view->Handle(), WM_LIST_HEADER_CLICK, 0, 150);
  Drain();

  // A row removed: the trips are made again without it.
  for (int r = 0; r < rows.RowCount(); ++r) rows.SetRowSelected(r, r == 0);
  rows.SetSelectionMark(0);
  view->Listing().DeleteSelected();
  Drain();
  EXPECT_EQ(Shape(), (QStringList{"T", kNames[1], kNames[2], "T", kNames[3], "T", kNames[4], "T", kNames[5]}));
  EXPECT_TRUE(Shown()[0].contains("12:30:06 – 12:30:17")) << Shown()[0].toStdString();

  Toggle();
  EXPECT_FALSE(view->ListPanel().TripsShown());
  EXPECT_EQ(Shown(), plain.mid(1));
  EXPECT_EQ(Keys(), kNames.mid(1));
}

}  // namespace
