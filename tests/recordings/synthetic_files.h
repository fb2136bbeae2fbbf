#pragma once
// Small hand-made recordings for the recordings tests: MP4 boxes and RIFF
// chunks built in memory, written as files that can be padded (sparsely) to
// the sizes the probe demands.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

inline QByteArray Be32(std::uint32_t v) {
  QByteArray b(4, 0);
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
  return b;
}
inline QByteArray Le32(std::uint32_t v) {
  QByteArray b(4, 0);
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
  return b;
}
inline QByteArray Box(const char* type, const QByteArray& content) {
  return Be32(8 + content.size()) + QByteArray(type, 4) + content;
}
inline QByteArray Chunk(const char* id, const QByteArray& content) {
  QByteArray c = QByteArray(id, 4) + Le32(content.size()) + content;
  if (content.size() & 1) c.append('\0');
  return c;
}
inline QByteArray List(const char* type, const QByteArray& content) {
  return Chunk("LIST", QByteArray(type, 4) + content);
}

inline QByteArray Ftyp() { return Box("ftyp", "avc1" + Be32(0) + "avc1isom" + QByteArray(8, 0)); }
inline QByteArray Mvhd() { return Box("mvhd", QByteArray(100, 0)); }

inline constexpr std::int64_t kMiB = 1024 * 1024;

// Writes bytes and extends the file with a hole up to size (when larger).
inline bool WriteRecording(const QString& path, const QByteArray& bytes, std::int64_t size = 0) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
  if (size > bytes.size() && !f.resize(size)) return false;
  return true;
}

// A header-only MP4 recording whose camera box the probe accepts, padded to
// 10 MiB.
inline QByteArray CameraMp4Header(const QByteArray& vorkText = "Pelvar") {
  return Ftyp() + Box("moov", Mvhd() + Box("udta", Box("VORK", vorkText)));
}

// A sentence with its correct checksum: "$" body "*" hh.
inline QByteArray Nmea(const QByteArray& body) {
  int sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// An MP4 file with a video track of `frames` samples and a text track whose
// chunk offsets point at the given sentences (16-bit length + text).
inline QByteArray Mp4WithTrack(int frames, const std::vector<QByteArray>& sentences,
                               const QByteArray& beforeTracks = {}) {
  auto hdlr = [](const char* type) { return Box("hdlr", Be32(0) + Be32(0) + QByteArray(type, 4) + QByteArray(13, 0)); };
  const QByteArray video =
      Box("trak", Box("tkhd", QByteArray(84, 0)) +
                      Box("mdia", Box("mdhd", QByteArray(24, 0)) + hdlr("vide") +
                                      Box("minf", Box("vmhd", QByteArray(12, 0)) +
                                                      Box("stbl", Box("stsz", Be32(0) + Be32(0) + Be32(frames))))));
  auto textTrak = [&](std::uint32_t dataStart) {
    QByteArray stco = Be32(0) + Be32(sentences.size());
    std::uint32_t at = dataStart;
    for (const QByteArray& s : sentences) {
      stco += Be32(at);
      at += 2 + s.size();
    }
    return Box("trak", Box("mdia", hdlr("text") + Box("minf", Box("gmhd", QByteArray(8, 0)) +
                                                                  Box("stbl", Box("stco", stco)))));
  };
  QByteArray data;
  for (const QByteArray& s : sentences) data += QByteArray(1, char(s.size() >> 8)) + char(s.size()) + s;
  auto build = [&](std::uint32_t dataStart) {
    return Ftyp() + Box("moov", Mvhd() + beforeTracks + video + textTrak(dataStart)) + Be32(8 + data.size()) + "mdat";
  };
  const QByteArray head = build(0);
  return build(head.size()) + data;
}

// An AVI header: avih with the frame count and size, one stream of the given
// type and handler, then the 'movi' list.
inline QByteArray AviHeader(std::uint32_t frames, std::uint32_t width, std::uint32_t height,
                            const char* type = "vids", const char* handler = "H264") {
  QByteArray avih;
  const std::uint32_t v[14] = {33367, 0, 0, 0x10, frames, 0, 1, 0, width, height, 0, 0, 0, 0};
  for (auto x : v) avih += Le32(x);
  const QByteArray strh = QByteArray(type, 4) + QByteArray(handler, 4) + QByteArray(48, 0);
  const QByteArray hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", QByteArray(40, 0))));
  const QByteArray body = QByteArray("AVI ") + hdrl + Chunk("JUNK", QByteArray(13, 0)) + List("movi", QByteArray());
  return "RIFF" + Le32(body.size() + 20 * kMiB) + body;
}
