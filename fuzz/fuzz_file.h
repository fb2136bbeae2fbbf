#pragma once
// The readers that take a path get each input as a file: one file per
// fuzzing process, rewritten for every input, in the process's own folder
// under $TMPDIR (tmpfs is best).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

inline QString FuzzFolder() {
  // Never destroyed: the clean-up at exit still needs it.
  static const QString* folder = [] {
    const QString base = qEnvironmentVariableIsEmpty("TMPDIR") ? QStringLiteral("/tmp")
                                                               : qEnvironmentVariable("TMPDIR");
    auto* dir = new QString(QStringLiteral("%1/roavix-fuzz-%2").arg(base).arg(getpid()));
    QDir().mkpath(*dir);
    std::atexit([] { QDir(*folder).removeRecursively(); });
    return dir;
  }();
  return *folder;
}

// Writes the input to `name` in the folder.
inline QString WriteFuzzFile(const QString& name, const std::uint8_t* data, std::size_t size) {
  const QString path = FuzzFolder() + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  return path;
}

// The input at the start of a file of at least `minimumSize` bytes whose
// remainder is 0xff (no box or chunk header reads as a small one there): the
// probe only looks at files of a recording's size. The file is made once;
// each input then rewrites only its own bytes and what the last one left.
inline QString WritePaddedFuzzFile(const QString& name, const std::uint8_t* data, std::size_t size,
                                   std::int64_t minimumSize) {
  const QString path = FuzzFolder() + QLatin1Char('/') + name;
  static std::int64_t lastSize = -1;
  QFile file(path);
  if (lastSize < 0) {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(QByteArray(qsizetype(minimumSize), char(0xff)));
    lastSize = 0;
  } else if (!file.open(QIODevice::ReadWrite)) {
    std::abort();
  }
  file.seek(0);
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  const std::int64_t end = std::min(lastSize, minimumSize);
  if (std::int64_t(size) < end) file.write(QByteArray(qsizetype(end - std::int64_t(size)), char(0xff)));
  if (std::int64_t(size) > minimumSize || lastSize > minimumSize)
    file.resize(std::max(std::int64_t(size), minimumSize));
  lastSize = std::int64_t(size);
  file.close();
  return path;
}
