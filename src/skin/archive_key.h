#pragma once
// The resource archive's password is derived from a constant block kept in a
// key file beside the program (not in the program's code): a text of ASCII
// characters in a 1900-byte field, followed by a 32-byte key field. The
// program and the archive tool read the same file. Neither the block nor the
// password is ever logged, shown or written by the program.
//
// Key file format (ASCII lines; lines starting with '#' are comments):
//   text=<the text, 1 to 1900 printable ASCII characters>
//   key=<the key field, 64 lower- or upper-case hexadecimal digits>
#include <QByteArray>
#include <QString>
#include <optional>

inline constexpr int kKeyTextFieldSize = 1900;
inline constexpr int kKeyFieldSize = 32;
inline constexpr int kKeyBlockSize = kKeyTextFieldSize + kKeyFieldSize;

// "ResStorage.key", beside the program.
QString ArchiveKeyFileName();

// The constant block (kKeyBlockSize bytes: the text zero-filled to its field,
// then the key field) from a key file; nothing when the file is missing, is
// not a regular file, is too large or is malformed, and then *error says
// which ("no such file", "not a regular file (a named pipe)", ...).
std::optional<QByteArray> ReadArchiveKeyFile(const QString& path, QString* error = nullptr);
std::optional<QByteArray> ParseArchiveKey(const QByteArray& fileContent);

// The password of a constant block: the text's 16-byte blocks (n of them to
// cover it) encrypted with AES-192 (the key field's first 24 bytes) in CBC
// mode with a zero IV, cut before the first zero byte of the output, written
// as lower-case hexadecimal. Empty for a block of the wrong size.
QByteArray DeriveArchivePassword(const QByteArray& constantBlock);
