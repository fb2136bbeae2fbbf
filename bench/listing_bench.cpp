// Listing a big card: a folder of 10,000 recordings (in DCIM/100MEDIA,
// Normal and Event, written in a scrambled order) added to the list panel's
// real list control, from the add to the last row painted. The baseline, in
// the same run, is what any program must do for such a card: list its
// folders and read the first bytes of every file. The trip toggle is timed
// on the same list: the first grouping reads every recording's header and
// track, the second finds them known.
// Usage: listing_bench [COUNT] [RUNS]  (10000, 3); JSON on stdout.
// Run offscreen (QT_QPA_PLATFORM=offscreen) or under an X server.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

#include "app/listing/recording_listing.h"
#include "platform/scripted_dialogs.h"
#include "recordings/data_dir.h"
#include "recordings/list_panel/list_trips.h"
#include "recordings/list_panel/skin_recording_list.h"
#include "skin/controls/skin_list_ctrl.h"

namespace {

constexpr std::int64_t kRecordingSize = 10 * 1024 * 1024;  // the smallest the probe takes

QByteArray Be32(std::uint32_t v) {
  QByteArray b(4, 0);
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
  return b;
}
QByteArray Box(const char* type, const QByteArray& content) {
  return Be32(8 + content.size()) + QByteArray(type, 4) + content;
}
// The camera's header boxes; the rest of the file is a hole.
QByteArray CameraHeader() {
  const QByteArray ftyp = Box("ftyp", "avc1" + Be32(0) + "avc1isom" + QByteArray(8, 0));
  return ftyp + Box("moov", Box("mvhd", QByteArray(100, 0)) + Box("udta", Box("VORK", "Pelvar")));
}

bool WriteCard(const QString& card, int count) {
  const QStringList folders = {"DCIM/100MEDIA", "Normal", "Event"};
  for (const QString& f : folders) QDir(card).mkpath(f);
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  const QByteArray header = CameraHeader();
  for (int i : order) {
    // One a minute, month by month: MMDDhhmm + "00012.mp4".
    const int minutes = i, day = 1 + (minutes / 1440) % 28, month = 1 + (minutes / (1440 * 28)) % 12;
    const QString name = QString::asprintf("%02d%02d%02d%02d00012.mp4", month, day, (minutes / 60) % 24, minutes % 60);
    const QByteArray path = QFile::encodeName(card + '/' + folders[i % folders.size()] + '/' + name);
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, header.constData(), header.size()) == header.size() &&
                    ::ftruncate(fd, kRecordingSize) == 0;
    ::close(fd);
    if (!ok) return false;
  }
  return true;
}

// Lists the folders and reads the first bytes of every file; the number read.
int ReadHeads(const QByteArray& folder) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return 0;
  int files = 0;
  while (const dirent* d = ::readdir(dir)) {
    const QByteArray name(d->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray path = folder + '/' + name;
    if (d->d_type == DT_DIR) {
      files += ReadHeads(path);
      continue;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char head[64];
    if (::pread(fd, head, sizeof head, 0) > 0) ++files;
    ::close(fd);
  }
  ::closedir(dir);
  return files;
}

class NoPlayback : public IListingPlayback {
 public:
  QString CurrentKey() const override { return {}; }
  void SetCurrentIndex(int) override {}
  void StopPlayback() override {}
  int OpenRecording(int) override { return 1; }
};

// Notes the first paint of the list's rows after it is armed.
class PaintWatch : public QObject {
 public:
  bool armed = false, painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (armed && event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

struct Run {
  double addSeconds = 0, drawnSeconds = 0;
  double tripsSeconds = 0, tripsAgainSeconds = 0;
  int rows = 0, headings = 0;
  bool lastRowShown = false;
};

Run AddCard(const QString& card) {
  ScriptedDialogs dialogs;  // a refusal would be recorded, not shown
  QWidget panel;
  panel.resize(420, 600);
  CSkinListCtrl control(&panel);
  control.setGeometry(0, 0, 400, 580);
  control.Init([] { return -1; });
  control.setColumnCount(kSkinListColumns);
  for (int c = 0; c < kSkinListColumns; ++c) control.setColumnWidth(c, c == 0 ? 0 : 120);
  panel.show();
  QApplication::processEvents();
  PaintWatch watch;
  control.viewport()->installEventFilter(&watch);

  SkinRecordingList rows(control);
  DataDirStruct catalogue([](const CatalogueMessage&) {});  // a benchmark card has no refusals to show
  NoPlayback playback;
  RecordingListing listing(catalogue, rows, playback);
  QElapsedTimer timer;
  timer.start();
  listing.OpenFolder(card);
  Run run;
  run.addSeconds = timer.nsecsElapsed() / 1e9;
  run.rows = rows.RowCount();
  rows.EnsureRowVisible(run.rows - 1);
  watch.armed = true;
  control.viewport()->update();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  run.drawnSeconds = timer.nsecsElapsed() / 1e9;
  const QRect last = control.visualItemRect(control.topLevelItem(run.rows - 1));
  run.lastRowShown = !last.isEmpty() && control.viewport()->rect().intersects(last);

  ListTrips trips;
  for (double* seconds : {&run.tripsSeconds, &run.tripsAgainSeconds}) {
    timer.restart();
    rows.SetHeadings(TripHeadings(trips.Group(rows, catalogue, kTripGapSeconds), 1033, false));
    QApplication::processEvents();
    *seconds = timer.nsecsElapsed() / 1e9;
  }
  run.headings = rows.HeadingCount();
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  QTemporaryDir dir;
  const QString card = dir.filePath("card");
  if (!WriteCard(card, count)) {
    std::fprintf(stderr, "listing_bench: cannot write the card in %s\n", qPrintable(dir.path()));
    return 2;
  }
  std::vector<double> baseline, added, drawn, trips, tripsAgain;
  QJsonArray perRun;
  bool allShown = true;
  int rows = 0, headings = 0;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer timer;
    timer.start();
    const int read = ReadHeads(QFile::encodeName(card));
    baseline.push_back(timer.nsecsElapsed() / 1e9);
    const Run run = AddCard(card);
    added.push_back(run.addSeconds);
    drawn.push_back(run.drawnSeconds);
    trips.push_back(run.tripsSeconds);
    tripsAgain.push_back(run.tripsAgainSeconds);
    rows = run.rows;
    headings = run.headings;
    allShown = allShown && run.lastRowShown;
    perRun.append(QJsonObject{{"baselineSeconds", baseline.back()}, {"filesRead", read},
                              {"addSeconds", run.addSeconds}, {"lastRowDrawnSeconds", run.drawnSeconds},
                              {"tripsSeconds", run.tripsSeconds}, {"tripsAgainSeconds", run.tripsAgainSeconds}});
  }
  const QJsonObject out{{"recordings", count},
                        {"rows", rows},
                        {"lastRowShown", allShown},
                        {"runs", perRun},
                        {"baselineSeconds", Median(baseline)},
                        {"addSeconds", Median(added)},
                        {"lastRowDrawnSeconds", Median(drawn)},
                        {"ratioToBaseline", Median(drawn) / std::max(Median(baseline), 1e-9)},
                        {"tripHeadings", headings},
                        {"tripsSeconds", Median(trips)},
                        {"tripsRatioToBaseline", Median(trips) / std::max(Median(baseline), 1e-9)},
                        {"tripsAgainSeconds", Median(tripsAgain)}};
  std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
  return rows == count && allShown ? 0 : 1;
}
