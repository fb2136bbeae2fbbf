#pragma once
// The recording list as the main view manages it: filtering and sorting,
// keeping the selected or playing recording selected across refills, adding
// folders and files (dialogs, drops, the command line), deleting rows.
// Widget-free: it works on the catalogue and a RecordingList, and reaches
// playback through a small interface. UI thread only.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/command_ids.h"
#include "recordings/data_dir.h"
#include "recordings/recording_types.h"

class RecordingList;

// What the listing needs of playback.
class IListingPlayback {
 public:
  virtual ~IListingPlayback() = default;
  // The key of the playing recording, empty when nothing is open.
  virtual QString CurrentKey() const = 0;
  // The list row of the playing recording moved.
  virtual void SetCurrentIndex(int row) = 0;
  virtual void StopPlayback() = 0;
  // Plays the recording of a row (a double click, the first added row).
  virtual int OpenRecording(int row) = 0;
};

struct FilterMenuItem {
  int command;
  int stringNumber;
  bool ticked;
};
// The filter menu's items in their order, the current filter ticked.
std::vector<FilterMenuItem> FilterMenuItems(int filter);
// The filter a filter command stands for, 0 for another command.
int FilterForCommand(int command);

class RecordingListing {
 public:
  // The open-files dialog's filter.
  static constexpr const char* kOpenFilesFilter =
      "Video File (*.mp4, *.avi)|*.mp4;*.avi|MP4 File (*.mp4)|*.mp4|AVI File (*.avi)|*.avi||";
  static constexpr int kFolderTitleString = 160;

  RecordingListing(DataDirStruct& catalogue, RecordingList& list, IListingPlayback& playback);

  // Filter, then list every recording it lets through in ascending order.
  void RefillList(int filter);
  // A click on the header of a list column (1 type, 2 date and time, 3 name;
  // -1 beside them): toggles the order. The type column groups by type
  // under the all filter, the name column orders by name, every other click
  // by recording time.
  void ToggleSort(int column);
  void RememberSelection();
  void ReselectCurrent();
  void DeleteSelected();

  // WM_OPEN_FOLDER: adds the folder and plays its first new recording.
  void OpenFolder(const QString& path);
  // The open-files dialog's answer: adds each file and plays the first added.
  void OpenFiles(const QStringList& paths);
  // WM_ADD_FILE: 1 when added.
  int AddFile(const QString& path);
  // A drop: begin, one item per existing path, end.
  void DropBegin();
  void DropItem(bool folder, const QString& path);
  void DropEnd();

  int Filter() const { return filter; }
  int SortOrder() const { return sortOrder; }
  ListOrderBy SortBy() const { return sortBy; }
  int DropCount() const { return dropCount; }
  // Kept by the catalogue, shared with playback.
  const QString& RememberedKey() const { return catalogue.RememberedKey(); }
  void SetRememberedKey(const QString& key) { catalogue.SetRememberedKey(key); }
  // A player plugged in later takes the place of the first one.
  void SetPlayback(IListingPlayback& value) { playback = &value; }

 private:
  DataDirStruct& catalogue;
  RecordingList& list;
  IListingPlayback* playback;
  int filter = FilterAll;
  int sortOrder = 1;  // 1 ascending, 0 descending
  ListOrderBy sortBy = ListOrderBy::Time;
  int dropCount = 0;
  bool dropOpen = false;  // between DropBegin and DropEnd: one add
};
