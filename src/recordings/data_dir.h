#pragma once
// The catalogue of the recordings the user brought in: which files are
// recordings (by name and container), their date and time from the name,
// the rows of the recording list, and each recording's driving data.
// User-interface thread only.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "recordings/recording_list.h"
#include "recordings/recording_types.h"

class DataDirStruct {
 public:
  // Results of ParseRecordingName besides the flag values.
  static constexpr int kNameRefused = 0;
  static constexpr int kAlreadyPresent = 1;
  static constexpr int kProbeRefused = 8;

  DataDirStruct() = default;
  DataDirStruct(const DataDirStruct&) = delete;
  DataDirStruct& operator=(const DataDirStruct&) = delete;
  virtual ~DataDirStruct() = default;

  // 1. Adds every file of the folder (one level) with AddFile.
  int AddFolder(const QString& folder, RecordingList& list);
  // 1 when the recording was added and its row appended, else 0 (with a
  // message for every refusal of a recording-like name).
  int AddFile(const QString& path, RecordingList& list);
  // 0 name refused, 1 already present, 8 probe refused, else the new entry's
  // flags. held tells, for 8, that another program writes the file.
  int ParseRecordingName(const QString& path, int kind, QString* key = nullptr, bool* held = nullptr);
  // order 1 ascending, else descending; grouped ignores the filter. 0 when
  // the catalogue is empty (the list is left alone).
  int FillList(RecordingList& list, int filter, int order, bool grouped);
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

  std::uint16_t language = 1033;
  int RepairOffered = 0;

  // Called with every refusal that AddFile shows (string number, path, the
  // full message), before the message box; for the command-line tool.
  std::function<void(int stringNumber, const QString& path, const QString& message)> refusalObserver;
  // Where the refusals, and the message of a track that another program
  // holds, go to be shown, one by one in order (the main view shows each as a
  // message box). Without a sink the catalogue asks AppDialogs itself.
  std::function<void(const QString& message)> refusalSink;

 private:
  void AppendRow(RecordingList& list, const QString& key, const RecordingEntry& entry) const;
  void Tell(int stringNumber, const QString& path) const;

  // Ordered by the key's UTF-16 code units.
  std::map<QString, std::unique_ptr<RecordingEntry>> entries;
};
