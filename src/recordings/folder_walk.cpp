#include "recordings/folder_walk.h"

#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "platform/native_path.h"

namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Walker {
  dev_t device = 0;
  int maxDepth = 0;
  std::set<FolderId> seen;
  FolderWalk out;

  bool List(const QString& folder, int depth) {
    DIR* dir = ::opendir(NativePath(folder).constData());
    if (!dir) return false;
    const QString prefix = folder.endsWith('/') ? folder : folder + '/';
    std::vector<QString> subfolders;
    while (const dirent* d = ::readdir(dir)) {
      const QByteArray name(d->d_name);
      if (name == "." || name == "..") continue;
      const QString path = prefix + PathFromNative(name);
      struct stat st;
      if (::stat(NativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (depth < maxDepth && st.st_dev == device && seen.insert({st.st_dev, st.st_ino}).second)
          subfolders.push_back(path);
        continue;
      }
      // A file, or a name that cannot be looked at (a dangling link): the
      // catalogue decides, and says why it refuses one.
      out.files.push_back(path);
    }
    ::closedir(dir);
    for (const QString& sub : subfolders) List(sub, depth + 1);
    return true;
  }
};

}  // namespace

FolderWalk WalkFolder(const QString& folder, int maxDepth) {
  Walker walker;
  walker.maxDepth = maxDepth;
  struct stat st;
  if (::stat(NativePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  walker.device = st.st_dev;
  walker.seen.insert({st.st_dev, st.st_ino});
  walker.out.opened = walker.List(folder, 0);
  return std::move(walker.out);
}
