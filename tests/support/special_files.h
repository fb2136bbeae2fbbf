#pragma once
// Files that are not what their name promises, put in place of one of ours.
#include <QFile>
#include <QString>
#include <sys/stat.h>

enum class SpecialFile {
  NamedPipe,       // without a writer: a blocking open waits for ever
  DeviceLink,      // a link to /dev/zero: endless zero bytes
  SparseTerabyte,  // a regular file of 1 TiB that takes no room
};

// Puts the special file at `path` (which must not exist); true when done.
inline bool PutSpecialFile(const QString& path, SpecialFile kind) {
  switch (kind) {
    case SpecialFile::NamedPipe:
      return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case SpecialFile::DeviceLink:
      return QFile::link("/dev/zero", path);
    case SpecialFile::SparseTerabyte: {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40);
    }
  }
  return false;
}
