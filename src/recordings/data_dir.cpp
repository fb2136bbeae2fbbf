#include "recordings/data_dir.h"

#include <sys/stat.h>

#include "platform/native_path.h"
#include "recordings/container_probe.h"
#include "recordings/folder_walk.h"
#include "recordings/gps_track.h"
#include "recordings/recording_file.h"
#include "recordings/recording_order.h"
#include "skin/local_strings.h"

namespace {

// Strings of the catalogue's messages and row labels.
constexpr int kStringNormal = 165, kStringReadOnly = 166;
constexpr int kStringAlreadyInList = 170, kStringNotRecordingName = 171;
constexpr int kStringInUse = 215, kStringUnreadable = 237, kStringSidecarUnreadable = 243;
constexpr int kStringNoRecordingInFolder = 262, kStringNotReadableRecording = 263;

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

// Our repair keeps the recording as it was under "original_" + its name,
// beside the repaired one.
constexpr char kRepairBackupPrefix[] = "original_";

bool IsRecordingLikeName(const QString& lowerName) {
  return lowerName.contains(".mp4") || lowerName.contains(".avi");
}

bool IsRepairBackup(const QString& path) {
  const QString name = RecordingFileName(path);
  const qsizetype prefix = sizeof kRepairBackupPrefix - 1;
  if (name.size() <= prefix || !name.startsWith(kRepairBackupPrefix, Qt::CaseInsensitive)) return false;
  const QString repaired = path.left(path.size() - name.size()) + name.mid(prefix);
  struct stat st;
  return ::stat(NativePath(repaired).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

DataDirStruct::DataDirStruct(CatalogueSink sink) : sink(std::move(sink)) { Q_ASSERT(this->sink); }

QString DataDirStruct::KeyOf(const QString& path) { return AbsoluteCleanPath(path); }

void DataDirStruct::BeginAdd() { ++addDepth; }

void DataDirStruct::EndAdd() {
  if (addDepth == 0 || --addDepth > 0) return;
  const std::vector<AddRefusal> told = std::move(pending);
  pending.clear();
  const AddMessage message = ComposeAddMessage(told, language);
  if (!message.text.isEmpty()) Show({message.text, message.details, told});
}

int DataDirStruct::AddFolder(const QString& folder, RecordingList& list) {
  BeginAdd();
  const FolderWalk walk = WalkFolder(folder, kFolderDepth);
  std::vector<const RecordingEntry*> added;
  int recordingNames = 0;
  for (const QString& file : walk.files) {
    if (IsRecordingLikeName(RecordingFileName(file).toLower())) ++recordingNames;
    QString key;
    if (AddOne(file, &key)) added.push_back(entries.at(key).get());
  }
  if (!walk.opened) Tell(kStringUnreadable, folder);
  else if (recordingNames == 0) Tell(kStringNoRecordingInFolder, folder);
  SortByRecordingTime(added);
  for (const RecordingEntry* e : added) AppendRow(list, *e);
  EndAdd();
  return 1;
}

int DataDirStruct::AddFile(const QString& path, RecordingList& list) {
  BeginAdd();
  QString key;
  const int added = AddOne(path, &key);
  if (added) AppendRow(list, *entries.at(key));
  EndAdd();
  return added;
}

int DataDirStruct::AddOne(const QString& path, QString* key) {
  const QString name = RecordingFileName(path).toLower();
  if (name == "." || name == "..") return 0;
  int kind;
  if (name.contains(".mp4")) kind = KindMp4;
  else if (name.contains(".avi")) kind = KindAvi;
  else return 0;
  if (IsRepairBackup(path)) return 0;

  bool held = false, unreadable = false;
  const int result = ParseRecordingName(path, kind, key, &held, &unreadable);
  if (result != FlagNormal && result != FlagReadOnly) {
    const int message = result == kAlreadyPresent ? kStringAlreadyInList
                        : result == kNameRefused  ? kStringNotRecordingName
                        : held                    ? kStringInUse
                        : unreadable              ? kStringUnreadable
                                                  : kStringNotReadableRecording;
    Tell(message, path);
    return 0;
  }
  return 1;
}

int DataDirStruct::ParseRecordingName(const QString& path, int kind, QString* outKey, bool* held,
                                      bool* unreadable) {
  if (held) *held = false;
  if (unreadable) *unreadable = false;
  const QString name = RecordingFileName(path).toLower();
  int year = kMp4Year, month, day, hour, minute, second = 0;
  if (kind == KindMp4) {
    if (name.size() != 17 || name.indexOf(".mp4") < 12) return kNameRefused;
    if (!AllDigits(name, 0, 8)) return kNameRefused;
    month = Number(name, 0, 2);
    day = Number(name, 2, 2);
    hour = Number(name, 4, 2);
    minute = Number(name, 6, 2);
  } else if (kind == KindAvi) {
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

  const QString key = KeyOf(path);
  if (outKey) *outKey = key;
  if (entries.count(key)) return kAlreadyPresent;

  const ProbeOutcome probe = ProbeRecording(kind, path);
  if (probe.result == 0) {
    if (held) *held = probe.held;
    if (unreadable) *unreadable = probe.unreadable;
    return kProbeRefused;
  }
  auto entry = std::make_unique<RecordingEntry>();
  entry->path = path;
  entry->key = key;
  entry->name = name;
  entry->flags = IsReadOnlyRecording(path) ? FlagReadOnly : FlagNormal;
  entry->year = year;
  entry->month = month;
  entry->day = day;
  entry->hour = hour;
  entry->minute = minute;
  entry->second = second;
  entry->kind = kind;
  if (kind == KindAvi) {
    entry->track.videoFrames = probe.result;
    entry->track.sidecar = probe.sidecar;
  }
  const int flags = entry->flags;
  entries.emplace(key, std::move(entry));
  return flags;
}

void DataDirStruct::AppendRow(RecordingList& list, const RecordingEntry& e) const {
  const QString type = LoadLocalString((e.flags & FlagNormal) ? kStringNormal : kStringReadOnly, language);
  const QString when = QString::asprintf("%02d-%02d %02d:%02d", e.month, e.day, e.hour, e.minute);
  list.AppendRow({type, type, when, DisplayPath(e.name)}, e.key);
}

int DataDirStruct::FillList(RecordingList& list, int filter, int order, bool grouped, ListOrderBy by) {
  if (entries.empty()) return 0;
  std::vector<const RecordingEntry*> all;
  all.reserve(entries.size());
  for (const auto& [key, e] : entries) all.push_back(e.get());
  if (grouped) {
    SortByName(all);
    const int firstGroup = order == 1 ? FlagReadOnly : FlagNormal;
    for (int group : {firstGroup, firstGroup == FlagReadOnly ? FlagNormal : FlagReadOnly})
      for (const RecordingEntry* e : all)
        if (e->flags & group) AppendRow(list, *e);
    return 1;
  }
  if (by == ListOrderBy::Name) SortByName(all);
  else SortByRecordingTime(all);
  auto listed = [filter](const RecordingEntry& e) { return filter == FilterAll || (filter & e.flags); };
  if (order == 1) {
    for (auto it = all.begin(); it != all.end(); ++it)
      if (listed(**it)) AppendRow(list, **it);
  } else {
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (listed(**it)) AppendRow(list, **it);
  }
  return 1;
}

RecordingEntry* DataDirStruct::LoadTrack(const QString& key) {
  RepairOffered = 0;
  auto it = entries.find(key);
  if (it == entries.end()) return nullptr;
  RecordingEntry& e = *it->second;
  if (e.path.isEmpty()) return &e;
  if (e.track.videoFrames > 0 && e.track.sampleCount > 0) return &e;
  if (e.kind == KindAvi) {
    // A sidecar that is there but cannot be read is said; the recording
    // then plays without GPS data, as without a sidecar.
    QString problem;
    ReadSidecarTrack(e.track, e.path, &problem);
    if (!problem.isEmpty()) {
      const QString sidecar = SidecarPath(e.path);
      Show({LoadLocalString(kStringSidecarUnreadable, language).arg(RecordingFileName(sidecar), problem),
            sidecar + ": " + problem, {}});
      return &e;
    }
    if (e.track.sidecar == kSidecarFound) return &e;
  }
  bool held = false;
  const int result = ReadMp4Track(e.track, e.path, &held);
  if (result == -1 && e.kind == KindMp4) RepairOffered = 1;
  if (result == 0 && held) {
    Show({LoadLocalString(kStringInUse, language), {}, {}});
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

int DataDirStruct::RemoveEntry(const QString& key) {
  if (key.isEmpty()) return 0;
  entries.erase(key);
  if (key == rememberedKey) rememberedKey.clear();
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

void DataDirStruct::Tell(int stringNumber, const QString& path) {
  pending.push_back({stringNumber, path});
}

void DataDirStruct::Show(const CatalogueMessage& message) const { sink(message); }
