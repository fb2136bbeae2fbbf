#pragma once
// Reading a recording from disk: read-only attribute, whether another program
// is writing the file, and bounded reads at an offset.
#include <QString>
#include <cstddef>
#include <cstdint>

// What follows the last '/'.
QString RecordingFileName(const QString& path);

// A memory card's read-only attribute appears as a file without write
// permission for its owner.
bool IsReadOnlyRecording(const QString& path);

// A file opened for reading. Opening fails when the file does not exist or
// cannot be read, and when another program has it open for writing (a read
// lease cannot be taken); file systems without leases never count as held.
class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  ~RecordingFile();

  bool Open(const QString& path);
  bool IsOpen() const { return fd >= 0; }
  // After a failed Open: the file is there but another program writes it.
  bool Held() const { return held; }
  // After a failed Open: why, in a few words ("no such file", "permission
  // denied", "a folder, not a file", "in use by another program", ...).
  QString Error() const { return error; }
  std::int64_t Size() const { return size; }
  // Reads up to n bytes at offset; gives the number read (0 past the end or
  // on an error).
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t n) const;
  // True only when all n bytes were read.
  bool ReadExact(std::int64_t offset, void* buffer, std::size_t n) const {
    return ReadAt(offset, buffer, n) == n;
  }

 private:
  int fd = -1;
  bool held = false;
  std::int64_t size = 0;
  QString error;
};

inline std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint64_t BigEndian64(const unsigned char* p) {
  return (std::uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4);
}
inline std::uint32_t LittleEndian32(const unsigned char* p) {
  return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}
