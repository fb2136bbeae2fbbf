#pragma once
// The resource archive's ZIP reader over libzip: read-only, one password for
// every member, members found by name without regard to case and with "/" and
// "\" alike, extracted whole (decrypted and inflated) into memory.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

struct zip;

class ResArchive {
 public:
  // Members larger than this are refused rather than allocated.
  static constexpr std::uint64_t kMemberLimit = 64ull * 1024 * 1024;
  // The archive itself: the skin is a few hundred kilobytes.
  static constexpr std::int64_t kArchiveLimit = 256ll * 1024 * 1024;

  // Null when the file is missing, is not a regular file, is larger than
  // kArchiveLimit or is not a ZIP archive; *error then says which.
  static std::unique_ptr<ResArchive> Open(const QString& path, QString* error = nullptr);
  ~ResArchive();
  ResArchive(const ResArchive&) = delete;
  ResArchive& operator=(const ResArchive&) = delete;

  // The password of the traditional ZIP encryption (bytes as given).
  void SetPassword(const QByteArray& password);

  // The index of the member, or nothing. Of members that share a name the
  // first is found.
  std::optional<std::uint64_t> Find(const QString& name) const;
  // Whether more than one member has this name.
  bool Repeated(const QString& name) const { return repeated.contains(NormalName(name)); }
  std::optional<std::uint64_t> UncompressedSize(std::uint64_t index) const;
  // The member's content; nothing when it cannot be decrypted, inflated or
  // its checksum does not match.
  std::optional<QByteArray> Extract(std::uint64_t index) const;

  // The lookup form of a member name: "/" for both separators, case-folded.
  static QString NormalName(const QString& name);

 private:
  explicit ResArchive(zip* handle);
  zip* handle;
  QHash<QString, std::uint64_t> index;  // normal name -> first member of that name
  QSet<QString> repeated;               // normal names of more than one member
};
