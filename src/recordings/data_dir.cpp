/*
 * Turns files into catalogue entries and list rows. AddFile sorts a path by extension,
 * ParseRecordingName checks name, duplicates and container and stores the entry, and AppendRow
 * shows it. The lower-case file name is the key that ties a row to its entry and that the later
 * calls take. Driving data is read only by LoadTrack, so GetTrack has samples to give only after
 * that call, and until FreeTrack drops them.
 */
#include "recordings/data_dir.h"

#include <QDir>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "recordings/container_probe.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "skin/local_strings.h"

namespace {

// Strings of the catalogue's messages and row labels.
constexpr int kStringNormal = 165, kStringReadOnly = 166;
constexpr int kStringAlreadyInList = 170, kStringNotRecordingName = 171;
constexpr int kStringInUse = 215, kStringUnreadable = 237;

// MP4 names carry no year and no seconds.
constexpr int kMp4Year = 2014;

// QChar::isDigit also accepts digits of other scripts, so the comparison with '9' narrows it to
// ASCII. The caller checks the length first, since s is indexed without a bounds test.
bool AllDigits(const QString& s, int from, int count) {
  for (int i = from; i < from + count; ++i)
    if (!s[i].isDigit() || s[i].unicode() > '9') return false;
  return true;
}
int Number(const QString& s, int from, int count) { return s.mid(from, count).toInt(); }
// The decimal number of the leading digits, 0 when there is none.
int LeadingNumber(const QString& s, int from, int count) {
  int v = 0;
  // Stops at the first other character: "2a14" gives 2.
  for (int i = from; i < from + count && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i].unicode() - '0');
  return v;
}

}  // namespace

int DataDirStruct::AddFolder(const QString& folder, RecordingList& list) {
  // Directory order as the file system gives it; subfolders are skipped.
  QDir dir(folder);
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  // A refused file does not stop the rest, and the result is 1 even when nothing was added.
  for (const QFileInfo& file : files) AddFile(file.filePath(), list);
  return 1;
}

int DataDirStruct::AddFile(const QString& path, RecordingList& list) {
  const QString name = RecordingFileName(path).toLower();
  if (name == "." || name == "..") return 0;
  int kind;
  // The extension may stand anywhere in the name. "x.mp4.bak" therefore gets as far as
  // ParseRecordingName, whose length check refuses it with a message, while files without either
  // extension are skipped silently.
  if (name.contains(".mp4")) kind = KindMp4;
  else if (name.contains(".avi")) kind = KindAvi;
  else return 0;

  QString key;
  bool held = false;
  const int result = ParseRecordingName(path, kind, &key, &held);
  // Success is reported as the entry's flags, so the two flag values must stay distinct from the
  // refusal codes 0, 1 and 8.
  if (result != FlagNormal && result != FlagReadOnly) {
    const int message = result == kAlreadyPresent ? kStringAlreadyInList
                        : result == kNameRefused  ? kStringNotRecordingName
                        : held                    ? kStringInUse
                                                  : kStringUnreadable;
    Tell(message, path);
    return 0;
  }
  AppendRow(list, key, *entries.at(key));
  return 1;
}

// Runs the tests that need no file access first and opens the file last. The entry is stored only
// after all of them pass, so a refusal leaves the catalogue unchanged.
int DataDirStruct::ParseRecordingName(const QString& path, int kind, QString* outKey, bool* held) {
  if (held) *held = false;
  const QString name = RecordingFileName(path).toLower();
  int year = kMp4Year, month, day, hour, minute, second = 0;
  if (kind == KindMp4) {
    // Only the first eight characters must be digits. "05171430_0001.mp4" has 17 characters and
    // gives 17 May, 14:30, with the year and second left at their defaults.
    if (name.size() != 17 || name.indexOf(".mp4") < 12) return kNameRefused;
    if (!AllDigits(name, 0, 8)) return kNameRefused;
    month = Number(name, 0, 2);
    day = Number(name, 2, 2);
    hour = Number(name, 4, 2);
    minute = Number(name, 6, 2);
  } else if (kind == KindAvi) {
    // "20140517_143025.avi" has 19 characters and gives 17 May 2014, 14:30:25. Month, day, hour
    // and minute must be digits; year and second take whatever leading digits they have.
    if (name.size() != 19 || name.indexOf(".avi") < 14) return kNameRefused;
    if (!AllDigits(name, 4, 4) || !AllDigits(name, 9, 4)) return kNameRefused;
    year = LeadingNumber(name, 0, 4);
    month = Number(name, 4, 2);
    day = Number(name, 6, 2);
    hour = Number(name, 9, 2);
    minute = Number(name, 11, 2);
    second = LeadingNumber(name, 13, 2);
  } else {
    return kNameRefused;
  }
  if (month > 12 || day > 31 || hour > 23 || minute > 59 || second > 59) return kNameRefused;

  // Set before the duplicate and container tests, so the caller also gets the key with results 1
  // and 8.
  if (outKey) *outKey = name;
  // The key holds no folder, so a file of the same name from another folder counts as present.
  if (entries.count(name)) return kAlreadyPresent;
  for (const auto& [k, e] : entries)
    if (e->path == path) return kAlreadyPresent;

  const ProbeOutcome probe = ProbeRecording(kind, path);
  if (probe.result == 0) {
    if (held) *held = probe.held;
    return kProbeRefused;
  }
  auto entry = std::make_unique<RecordingEntry>();
  entry->path = path;
  entry->flags = IsReadOnlyRecording(path) ? FlagReadOnly : FlagNormal;
  entry->year = year;
  entry->month = month;
  entry->day = day;
  entry->hour = hour;
  entry->minute = minute;
  entry->second = second;
  entry->kind = kind;
  // For MP4 the probe's result is a status of 1 or 2, not a frame count, so it is not stored in
  // the track.
  if (kind == KindAvi) {
    entry->track.videoFrames = probe.result;
    entry->track.sidecar = probe.sidecar;
  }
  // Read now because the move below leaves entry null.
  const int flags = entry->flags;
  entries.emplace(name, std::move(entry));
  return flags;
}

void DataDirStruct::AppendRow(RecordingList& list, const QString& key, const RecordingEntry& e) const {
  const QString type = LoadLocalString((e.flags & FlagNormal) ? kStringNormal : kStringReadOnly, language);
  // For example "05-17 14:30"; year and second are not shown.
  const QString when = QString::asprintf("%02d-%02d %02d:%02d", e.month, e.day, e.hour, e.minute);
  list.AppendRow({type, type, when, key}, key);
}

int DataDirStruct::FillList(RecordingList& list, int filter, int order, bool grouped) {
  if (entries.empty()) return 0;
  if (grouped) {
    // Order 1 puts the read-only group first. It decides only the order of the groups; within each
    // one the keys ascend.
    const int firstGroup = order == 1 ? FlagReadOnly : FlagNormal;
    for (int group : {firstGroup, firstGroup == FlagReadOnly ? FlagNormal : FlagReadOnly})
      for (const auto& [key, e] : entries)
        if (e->flags & group) AppendRow(list, key, *e);
    return 1;
  }
  auto listed = [filter](const RecordingEntry& e) { return filter == FilterAll || (filter & e.flags); };
  // This is the text order of the names, not the order of dates: an MP4 name starting "0517" comes
  // before an AVI name starting "2014".
  if (order == 1) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (listed(*it->second)) AppendRow(list, it->first, *it->second);
  } else {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (listed(*it->second)) AppendRow(list, it->first, *it->second);
  }
  return 1;
}

RecordingEntry* DataDirStruct::LoadTrack(const QString& key) {
  // Cleared on each call, so the flag speaks only of the latest LoadTrack.
  RepairOffered = 0;
  auto it = entries.find(key);
  if (it == entries.end()) return nullptr;
  RecordingEntry& e = *it->second;
  if (e.path.isEmpty()) return &e;
  // Already read. FreeTrack sets sampleCount to 0, which makes the next call read the file again.
  if (e.track.videoFrames > 0 && e.track.sampleCount > 0) return &e;
  if (e.kind == KindAvi && e.track.sidecar == kSidecarFound) {
    ReadSidecarTrack(e.track, e.path);
    return &e;
  }
  bool held = false;
  // Reached by MP4 recordings and by AVI ones without a sidecar; only MP4 can raise the repair
  // offer.
  const int result = ReadMp4Track(e.track, e.path, &held);
  if (result == -1 && e.kind == KindMp4) RepairOffered = 1;
  if (result == 0 && held) {
    // Unlike the refusals shown by Tell, this message carries no path and does not go to
    // refusalObserver.
    const QString message = LoadLocalString(kStringInUse, language);
    if (refusalSink)
      refusalSink(message);
    else
      AppDialogs().MessageBox(message);
  }
  return &e;
}

int DataDirStruct::GetVideoFrameCount(const QString& key) const {
  const RecordingEntry* e = Entry(key);
  return e && e->track.videoFrames > 0 ? e->track.videoFrames : 0;
}

QString DataDirStruct::GetRecordingPath(const QString& key) const {
  const RecordingEntry* e = Entry(key);
  return e ? e->path : QString();
}

// Gives 1 for a key that is not present too. Erasing destroys the entry, so pointers from
// LoadTrack, Entry or GetTrack for it must no longer be used.
int DataDirStruct::RemoveEntry(const QString& key) {
  if (key.isEmpty()) return 0;
  entries.erase(key);
  return 1;
}

int DataDirStruct::FreeTrack(const QString& key) {
  auto it = entries.find(key);
  if (it != entries.end()) {
    // clear() alone keeps the vector's capacity; shrink_to_fit() asks for the memory back.
    // videoFrames stays, so GetVideoFrameCount still answers.
    it->second->track.samples.clear();
    it->second->track.samples.shrink_to_fit();
    it->second->track.sampleCount = 0;
  }
  return 1;
}

const GpsSample* DataDirStruct::GetTrack(const QString& key, int* count) const {
  const RecordingEntry* e = Entry(key);
  if (!e || e->track.samples.empty() || e->track.sampleCount <= 0) return nullptr;
  *count = e->track.sampleCount;
  // The entry still owns the samples; the pointer ends with FreeTrack or RemoveEntry.
  return e->track.samples.data();
}

const RecordingEntry* DataDirStruct::Entry(const QString& key) const {
  auto it = entries.find(key);
  return it == entries.end() ? nullptr : it->second.get();
}

void DataDirStruct::Tell(int stringNumber, const QString& path) const {
  const QString message = LoadLocalString(stringNumber, language) + "\n( " + path + " )";
  if (refusalObserver) refusalObserver(stringNumber, path, message);
  if (refusalSink)
    refusalSink(message);
  else
    AppDialogs().MessageBox(message);
}
