#pragma once
// Opening the files we read that a user or another program may have put in
// place of ours (the key, the settings, the archive, the string bundle, the
// map page, sidecars, recordings): only a regular file is accepted, checked
// on the opened descriptor so that nothing can be swapped in between; the
// open never waits (a named pipe cannot stall it), and a whole-file read
// stops at a limit that fits the file's kind.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class RegularFile {
 public:
  // Opens the file for reading; `nativePath` is the name's own bytes, `path`
  // a path in its file-system form (NativePath).
  static RegularFile Open(const char* nativePath);
  static RegularFile Open(const QString& path);

  RegularFile() = default;
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool IsOpen() const { return fd >= 0; }
  int Fd() const { return fd; }
  // Hands the descriptor over to the caller, who closes it.
  int Release();
  // The size when it was opened.
  std::int64_t Size() const { return size; }
  // Why it did not open: "no such file", "permission denied", "a folder,
  // not a file", "not a regular file (a named pipe)", ...; empty when open.
  QString Error() const { return error; }
  // The open's errno, or 0 when it opened but was not a regular file.
  int ErrorNumber() const { return errorNumber; }

  // True when it is open and holds at most `limit` bytes; else Error() says
  // why.
  bool CheckSize(std::int64_t limit);
  // Reads the whole file, at most `limit` bytes: nothing (and Error() says
  // why) when it holds more or cannot be read.
  std::optional<QByteArray> ReadAll(std::int64_t limit);

 private:
  int fd = -1;
  std::int64_t size = 0;
  int errorNumber = 0;
  QString error;
};

// The whole of a regular file of at most `limit` bytes, or nothing with the
// reason in *error.
std::optional<QByteArray> ReadRegularFile(const QString& path, std::int64_t limit, QString* error = nullptr);
