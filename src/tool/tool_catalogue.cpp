#include "tool/tool_catalogue.h"

#include <QFileInfo>
#include <QTimeZone>
#include <cstdio>
#include <sys/stat.h>

#include "platform/native_path.h"
#include "platform/program_files.h"
#include "recordings/container_probe.h"
#include "skin/local_strings.h"
#include "tool/tool_command.h"
#include "tool/track_output.h"

void AddPathFields(QJsonObject& object, const QString& path) {
  object["path"] = DisplayPath(path);
  if (!IsTextPath(path)) object["pathBase64"] = QString::fromLatin1(NativePath(path).toBase64());
}

CatalogueSink RefusalsInto(QJsonArray& refused) {
  return [&refused](const CatalogueMessage& message) {
    for (const AddRefusal& r : message.refusals) {
      QJsonObject refusal{{"string", r.stringNumber}, {"message", ComposeAddMessage({r}, UserUiLanguage()).text}};
      AddPathFields(refusal, r.path);
      refused.append(refusal);
    }
  };
}

int LoadFolderCatalogue(const QString& folder, DataDirStruct& catalogue, MemoryRecordingList& list, int filter,
                        int order, bool grouped) {
  struct stat st;
  if (::stat(NativePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
    return ToolUsageError(QString("%1: not a folder").arg(DisplayPath(folder)));
  if (!StringBundleLoaded()) {
    const QString bundle = BesideProgram(StringBundleFileName());
    if (!QFileInfo::exists(bundle)) return ToolUsageError(MissingProgramFileMessage(StringBundleFileName()));
    if (!LoadStringBundle(bundle)) return ToolUsageError(QString("cannot load the string bundle %1").arg(bundle));
  }

  SetProbeDiagnostics(stderr);
  catalogue.language = UserUiLanguage();
  catalogue.AddFolder(folder, list);
  list.DeleteAllRows();
  catalogue.FillList(list, filter, order, grouped);
  return 0;
}

int LoadFolderTrips(const QString& folder, int gapSeconds, FolderTrips& out) {
  DataDirStruct catalogue(RefusalsInto(out.refused));
  MemoryRecordingList list;
  if (const int error = LoadFolderCatalogue(folder, catalogue, list)) return error;
  for (int r = 0; r < list.RowCount(); ++r) {
    const RecordingEntry* e = catalogue.Entry(list.RowKey(r));
    if (!e) continue;
    RecordingEntry read = *e;
    // A track that cannot be read leaves the recording without GPS data; an
    // unfinished recording is told by its span.
    ReadToolTrack(read.path, read.track);
    out.recordings.push_back(TripRecordingOf(read));
  }
  out.trips = GroupTrips(out.recordings, gapSeconds);
  return 0;
}

QDateTime ParseToolTime(const QString& text) {
  for (const char* format : {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz"}) {
    QDateTime t = QDateTime::fromString(text, format);
    if (t.isValid()) return QDateTime(t.date(), t.time(), QTimeZone::utc());
  }
  return {};
}

QString ToolTime(const QDateTime& t) { return t.toString("yyyy-MM-ddTHH:mm:ss.zzz"); }

int TripAt(const FolderTrips& trips, const QDateTime& t) {
  for (std::size_t i = 0; i < trips.trips.size(); ++i)
    if (trips.trips[i].start <= t && t <= trips.trips[i].end) return int(i);
  return -1;
}

bool ParseTripGap(const QString& text, int* seconds) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < 0 || v > kMaxTripGapSeconds) return false;
  *seconds = v;
  return true;
}

int TakeTripOption(const QStringList& args, int& i, TripChoice& choice) {
  if (args[i] == "--trip") {
    if (i + 2 >= args.size()) {
      ToolUsageError("--trip needs a FOLDER and a moment T");
      return -1;
    }
    choice.given = true;
    choice.folder = args[++i];
    choice.when = args[++i];
    return 1;
  }
  if (args[i] == "--gap") {
    if (i + 1 >= args.size() || !ParseTripGap(args[i + 1], &choice.gap)) {
      ToolUsageError("--gap needs whole seconds from 0 to 3600");
      return -1;
    }
    ++i;
    return 1;
  }
  return 0;
}

int LoadChosenTrip(const TripChoice& choice, std::vector<TripRecording>& recordings, QDateTime& at) {
  at = ParseToolTime(choice.when);
  if (!at.isValid()) return ToolUsageError(QString("'%1' is no moment yyyy-mm-ddThh:mm:ss").arg(choice.when));
  FolderTrips found;
  if (const int error = LoadFolderTrips(choice.folder, choice.gap, found)) return error;
  const int t = TripAt(found, at);
  if (t < 0) return ToolUsageError(QString("%1: no trip holds %2").arg(DisplayPath(choice.folder), choice.when));
  for (int i : found.trips[std::size_t(t)].recordings) recordings.push_back(found.recordings[std::size_t(i)]);
  return 0;
}
