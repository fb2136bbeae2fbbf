#pragma once
// The catalogue of the recordings the user brought in: which files are
// recordings (by name and container), their date and time from the name,
// the rows of the recording list, and each recording's driving data.
// A recording is known by its whole path (the key: absolute and cleaned), so
// recordings of the same name from two cards or two days are listed side by
// side. User-interface thread only.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "recordings/add_report.h"
#include "recordings/recording_list.h"
#include "recordings/recording_types.h"
#include "skin/local_strings.h"

// The column the list is ordered by.
enum class ListOrderBy { Time, Name };

// What the catalogue tells the user: the message of one add, with the
// refusals it sums up, or the message of a track that another program holds
// or whose data file cannot be read (no refusals).
struct CatalogueMessage {
  QString text;
  QString details;  // shown behind a button; may be empty
  std::vector<AddRefusal> refusals;
};
// Where the catalogue's messages go: the main view shows a message box, the
// command-line tool lists the refusals in its output.
using CatalogueSink = std::function<void(const CatalogueMessage&)>;

class DataDirStruct {
 public:
  // Results of ParseRecordingName besides the flag values.
  static constexpr int kNameRefused = 0;
  static constexpr int kAlreadyPresent = 1;
  static constexpr int kProbeRefused = 8;
  // Cameras keep their recordings in subfolders (DCIM/100MEDIA, Normal,
  // Event...): a folder is listed down to this many levels below it.
  static constexpr int kFolderDepth = 3;

  // The sink is required: every message goes to it.
  explicit DataDirStruct(CatalogueSink sink);
  DataDirStruct(const DataDirStruct&) = delete;
  DataDirStruct& operator=(const DataDirStruct&) = delete;
  virtual ~DataDirStruct() = default;

  // Always 1. Adds every file of the folder and of its subfolders
  // (kFolderDepth) with AddFile; the new rows are appended in recording time
  // order. A folder without any recording is told as one refusal naming it.
  int AddFolder(const QString& folder, RecordingList& list);
  // 1 when the recording was added and its row appended, else 0 (with a
  // refusal for every recording-like name; our repair's backups beside
  // their recording are passed over).
  int AddFile(const QString& path, RecordingList& list);
  // 0 name refused, 1 already present, 8 probe refused, else the new entry's
  // flags. held tells, for 8, that another program writes the file;
  // unreadable, that it could not be read at all.
  int ParseRecordingName(const QString& path, int kind, QString* key = nullptr, bool* held = nullptr,
                         bool* unreadable = nullptr);
  // order 1 ascending, else descending, by recording time or by name;
  // grouped ignores the filter and orders each group by name. 0 when the
  // catalogue is empty (the list is left alone).
  int FillList(RecordingList& list, int filter, int order, bool grouped, ListOrderBy by = ListOrderBy::Time);

  // One add, however many files it brings: the refusals between BeginAdd and
  // the matching EndAdd are told in one message at EndAdd. Outside such a
  // pair every AddFile and AddFolder is an add of its own.
  void BeginAdd();
  void EndAdd();

  // The entry of a key present in the catalogue, with its track read; null
  // for a key that is not present.
  RecordingEntry* LoadTrack(const QString& key);
  int GetVideoFrameCount(const QString& key) const;
  // Empty when the key is not present or its path is empty.
  QString GetRecordingPath(const QString& key) const;
  int RemoveEntry(const QString& key);
  int FreeTrack(const QString& key);
  // The samples and their count, or null (count untouched).
  const GpsSample* GetTrack(const QString& key, int* count) const;

  const RecordingEntry* Entry(const QString& key) const;
  int EntryCount() const { return int(entries.size()); }
  // The key a path is known by.
  static QString KeyOf(const QString& path);

  // The recording to select again when the list is refilled and to start
  // from after a stop (the listing and playback both read and set it; one
  // copy, so neither misses what the other did). Removing its entry forgets
  // it.
  const QString& RememberedKey() const { return rememberedKey; }
  void SetRememberedKey(const QString& key) { rememberedKey = key; }

  std::uint16_t language = kLangEnglish;
  int RepairOffered = 0;

 private:
  void AppendRow(RecordingList& list, const RecordingEntry& entry) const;
  void Tell(int stringNumber, const QString& path);
  void Show(const CatalogueMessage& message) const;
  // AddFile without a row: 1 and the key when the recording was added.
  int AddOne(const QString& path, QString* key);

  CatalogueSink sink;
  // By key.
  std::map<QString, std::unique_ptr<RecordingEntry>> entries;
  QString rememberedKey;
  int addDepth = 0;
  std::vector<AddRefusal> pending;
};
