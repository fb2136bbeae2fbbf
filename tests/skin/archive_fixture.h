#pragma once
// Fixtures of the resource-archive tests: key files, encrypted archives
// written with libzip, BMP files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <list>
#include <zip.h>

#include "skin/archive_key.h"

namespace fixture {

// A key file of a test text and key field (never the program's own key).
inline QByteArray KeyFileText(char seed, int textLength = 1898) {
  QByteArray text;
  for (int i = 0; i < textLength; ++i) text.append(char(0x21 + (seed * 7 + i * 13) % 90));
  QByteArray key;
  for (int i = 0; i < kKeyFieldSize; ++i) key.append(char(seed * 31 + i * 17));
  return "# test key\ntext=" + text + "\nkey=" + key.toHex() + "\n";
}

inline QString WriteFile(const QDir& dir, const QString& name, const QByteArray& content) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(content);
  return file.fileName();
}

inline QByteArray PasswordOf(const QByteArray& keyFileText) {
  const auto block = ParseArchiveKey(keyFileText);
  return block ? DeriveArchivePassword(*block) : QByteArray();
}

using Members = QList<QPair<QByteArray, QByteArray>>;  // name, content

// An archive of deflated members under the traditional ZIP encryption
// (unencrypted with an empty password).
inline bool WriteArchive(const QString& path, const Members& members, const QByteArray& password) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  std::list<QByteArray> keep;
  for (const auto& [name, content] : members) {
    keep.push_back(content);
    zip_source_t* source = zip_source_buffer(archive, keep.back().constData(), keep.back().size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 9);
    if (!password.isEmpty())
      zip_file_set_encryption(archive, index, ZIP_EM_TRAD_PKWARE, password.constData());
  }
  return zip_close(archive) == 0;
}

// A BMP file of the image: 24 or 32 bits per pixel, bottom-up unless
// topDown (negative height).
inline QByteArray Bmp(const QImage& source, int bitsPerPixel = 24, bool topDown = false) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height(), bytes = bitsPerPixel / 8;
  const int stride = (w * bytes + 3) / 4 * 4;
  QByteArray out;
  auto u16 = [&out](quint32 v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
  auto u32 = [&out](quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
  };
  out.append("BM");
  u32(54 + stride * h);
  u32(0);
  u32(54);
  u32(40);
  u32(w);
  u32(topDown ? quint32(-h) : quint32(h));
  u16(1);
  u16(bitsPerPixel);
  u32(0);
  u32(stride * h);
  u32(0), u32(0), u32(0), u32(0);
  for (int r = 0; r < h; ++r) {
    const int y = topDown ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
      if (bytes == 4) out.append(char(0x7f));
    }
    out.append(QByteArray(stride - w * bytes, '\0'));
  }
  return out;
}

}  // namespace fixture
