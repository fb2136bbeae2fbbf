#pragma once
// Copies of a recording whose header comes before its media data, damaged
// the ways files on a card are: cut short, their media data unreadable as
// pictures, their tables pointing past the end.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>

enum class Damage {
  kHeaderAnd4KiB,      // the header and the first 4 KiB of media data
  kCutShort,           // the header and a sixth of the media data
  kUndecodable,        // the whole header; every media byte overwritten
  kTablesPastTheEnd,   // every chunk offset moved 256 MiB on
};

// Where the media data of a file begins (behind the 'mdat' box header); -1
// when the top-level boxes hold none.
inline qsizetype MediaDataStart(const QByteArray& file) {
  qsizetype at = 0;
  while (at + 8 <= file.size()) {
    const auto size = qFromBigEndian<quint32>(file.constData() + at);
    if (file.mid(at + 4, 4) == "mdat") return at + 8;
    if (size < 8) return -1;
    at += size;
  }
  return -1;
}

inline QByteArray DamagedCopy(QByteArray file, Damage damage) {
  const qsizetype media = MediaDataStart(file);
  if (media < 0) return {};
  switch (damage) {
    case Damage::kHeaderAnd4KiB:
      return file.left(media + 4096);
    case Damage::kCutShort:
      return file.left(media + (file.size() - media) / 6);
    case Damage::kUndecodable:
      for (qsizetype i = media; i < file.size(); ++i) file[i] = char(0x5a);
      return file;
    case Damage::kTablesPastTheEnd:
      for (qsizetype at = file.indexOf("stco"); at >= 4 && at < media; at = file.indexOf("stco", at + 4)) {
        const auto count = qFromBigEndian<quint32>(file.constData() + at + 8);
        for (quint32 i = 0; i < count && at + 16 + 4 * qsizetype(i) <= media; ++i) {
          char* entry = file.data() + at + 12 + 4 * i;
          qToBigEndian<quint32>(qFromBigEndian<quint32>(entry) + 0x10000000u, entry);
        }
      }
      return file;
  }
  return {};
}
