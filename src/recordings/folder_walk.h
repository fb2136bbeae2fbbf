#pragma once
// Listing a folder for the catalogue: its files and those of its subfolders,
// as the file system names them (bytes kept, platform/native_path.h).
#include <QString>
#include <vector>

struct FolderWalk {
  bool opened = false;         // the folder itself could be listed
  std::vector<QString> files;  // everything but folders, in listing order
};

// maxDepth 0 lists the folder alone; n also lists subfolders down to n levels
// below it. A link to a folder is followed, but every folder (by device and
// inode) is listed at most once, so links cannot loop, and the walk never
// leaves the folder's file system.
FolderWalk WalkFolder(const QString& folder, int maxDepth);
