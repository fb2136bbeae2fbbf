// Builds the resource archive: every member deflated and protected by the
// traditional ZIP encryption under the password derived from the key file.
// Usage:
//   make_archive --key KEY_FILE --out ARCHIVE [NAME=FILE]... [--folder PREFIX=FOLDER]...
// NAME=FILE adds one file as member NAME; --folder adds every file of FOLDER
// as PREFIX/<file name>. The archive is written to a temporary file and moved
// into place, so a failed run leaves the previous archive as it was. The
// password is never printed.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <list>
#include <zip.h>

#include "skin/archive_key.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "make_archive: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString keyPath, outPath;
  QList<QPair<QString, QString>> members;  // name, file
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    auto value = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
    if (arg == "--key") {
      keyPath = value();
    } else if (arg == "--out") {
      outPath = value();
    } else if (arg == "--folder") {
      const QString mapping = value();
      const int eq = mapping.indexOf('=');
      if (eq <= 0) return Fail("--folder takes PREFIX=FOLDER");
      const QDir folder(mapping.mid(eq + 1));
      if (!folder.exists()) return Fail("no folder " + folder.path());
      for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        members.append({mapping.left(eq) + "/" + name, folder.filePath(name)});
    } else if (arg.contains('=')) {
      const int eq = arg.indexOf('=');
      members.append({arg.left(eq), arg.mid(eq + 1)});
    } else {
      return Fail("unknown argument " + arg);
    }
  }
  if (keyPath.isEmpty() || outPath.isEmpty() || members.isEmpty())
    return Fail("usage: make_archive --key KEY_FILE --out ARCHIVE NAME=FILE... [--folder PREFIX=FOLDER]...");

  QString keyError;
  const auto block = ReadArchiveKeyFile(keyPath, &keyError);
  if (!block) return Fail("cannot read the key file " + keyPath + ": " + keyError);
  QByteArray password = DeriveArchivePassword(*block);
  if (password.isEmpty()) return Fail("the key file " + keyPath + " gives no password");
  if (!zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1))
    return Fail("this libzip cannot write the traditional ZIP encryption");

  const QString temporary = outPath + ".part";
  QFile::remove(temporary);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return Fail("cannot create " + temporary);
  std::list<QByteArray> contents;  // libzip reads the buffers when the archive closes
  for (const auto& [name, path] : members) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      zip_discard(archive);
      return Fail("cannot read " + path);
    }
    contents.push_back(file.readAll());
    zip_source_t* source =
        zip_source_buffer(archive, contents.back().constData(), contents.back().size(), 0);
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index =
        source ? zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return Fail("cannot add " + name);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // The members keep the time of this run: this libzip derives the
    // encryption's check byte from the original time, so setting another time
    // would break the password check.
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_encryption(archive, at, ZIP_EM_TRAD_PKWARE, password.constData()) != 0) {
      zip_discard(archive);
      return Fail("cannot set up member " + name);
    }
  }
  // libzip encrypts while it closes the archive, from the password given.
  const bool closed = zip_close(archive) == 0;
  password.fill('\0');
  if (!closed) {
    const QString why = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    QFile::remove(temporary);
    return Fail("cannot write " + temporary + ": " + why);
  }
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(outPath).constData()) != 0) {
    QFile::remove(temporary);
    return Fail("cannot move the archive to " + outPath);
  }
  std::printf("make_archive: %lld members in %s\n", static_cast<long long>(members.size()),
              qPrintable(QFileInfo(outPath).fileName()));
  return 0;
}
