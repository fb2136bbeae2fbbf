#include "skin/res_archive.h"

#include <zip.h>

#include "platform/regular_file.h"

std::unique_ptr<ResArchive> ResArchive::Open(const QString& path, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return nullptr;
  };
  RegularFile file = RegularFile::Open(path);
  if (!file.CheckSize(kArchiveLimit)) return fail(file.Error());
  int code = 0;
  zip* handle = zip_fdopen(file.Fd(), ZIP_RDONLY, &code);
  if (!handle) {
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, code);
    const QString why = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return fail(QStringLiteral("not a ZIP archive that can be read (%1)").arg(why));
  }
  file.Release();  // libzip has taken the file over
  return std::unique_ptr<ResArchive>(new ResArchive(handle));
}

ResArchive::ResArchive(zip* archive) : handle(archive) {
  const zip_int64_t count = zip_get_num_entries(handle, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    const QString normal = NormalName(QString::fromUtf8(name));
    if (index.contains(normal))
      repeated.insert(normal);
    else
      index.insert(normal, static_cast<std::uint64_t>(i));
  }
}

// Closes the archive without writing anything back.
ResArchive::~ResArchive() { zip_discard(handle); }

void ResArchive::SetPassword(const QByteArray& password) {
  // Null clears libzip's default password.
  zip_set_default_password(handle, password.isEmpty() ? nullptr : password.constData());
}

QString ResArchive::NormalName(const QString& name) {
  QString normal = name;
  normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return normal.toCaseFolded();
}

std::optional<std::uint64_t> ResArchive::Find(const QString& name) const {
  const auto it = index.constFind(NormalName(name));
  if (it == index.constEnd()) return std::nullopt;
  return *it;
}

std::optional<std::uint64_t> ResArchive::UncompressedSize(std::uint64_t member) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // libzip marks which fields it filled in; without that bit the size means nothing.
  if (zip_stat_index(handle, member, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  return stat.size;
}

std::optional<QByteArray> ResArchive::Extract(std::uint64_t member) const {
  const auto size = UncompressedSize(member);
  // Checked before the buffer is reserved, so an announced size cannot force a huge allocation.
  if (!size || *size > kMemberLimit) return std::nullopt;
  zip_file_t* file = zip_fopen_index(handle, member, 0);
  if (!file) return std::nullopt;
  // The buffer grows in steps of 1 KiB; reading on to the end lets the
  // reader check the member's CRC (a wrong password that passes the one-byte
  // check is caught there).
  constexpr qsizetype kStep = 1024;
  QByteArray buffer;
  // Rounds up to whole steps: 1500 bytes reserve 2048.
  buffer.reserve(static_cast<qsizetype>((*size + kStep - 1) / kStep * kStep));
  char chunk[kStep];
  bool ok = true;
  for (;;) {
    const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (static_cast<std::uint64_t>(buffer.size() + got) > *size) {
      ok = false;  // more data than the directory announced
      break;
    }
    buffer.append(chunk, static_cast<qsizetype>(got));
  }
  // Closing can report an error too, so its result counts before the data is accepted.
  if (zip_fclose(file) != 0) ok = false;
  // Catches a member that ended early as well.
  if (!ok || static_cast<std::uint64_t>(buffer.size()) != *size) return std::nullopt;
  return buffer;
}
