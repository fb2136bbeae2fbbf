#include "skin/archive_key.h"

#include <QList>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/regular_file.h"
#include "skin/aes.h"

namespace {
// A key file is a few kilobytes; anything much larger is not one.
constexpr qint64 kKeyFileLimit = 64 * 1024;
constexpr int kPasswordKeyBytes = 24;  // AES-192 takes the key field's first 24 bytes
}  // namespace

QString ArchiveKeyFileName() { return QStringLiteral("ResStorage.key"); }

std::optional<QByteArray> ParseArchiveKey(const QByteArray& fileContent) {
  std::optional<QByteArray> text, key;
  // A repeated text= or key= line replaces the earlier one, while a line of any other kind rejects
  // the whole file.
  for (QByteArray line : fileContent.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith("text=")) {
      text = line.mid(5);
    } else if (line.startsWith("key=")) {
      const QByteArray hex = line.mid(4);
      if (hex.size() != 2 * kKeyFieldSize) return std::nullopt;
      // fromHex skips characters that are not digits, so without this check the key could decode
      // to fewer than the 32 bytes copied below.
      for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      }
      key = QByteArray::fromHex(hex);
    } else {
      return std::nullopt;
    }
  }
  if (!text || !key || text->isEmpty() || text->size() > kKeyTextFieldSize) return std::nullopt;
  for (char c : *text) {
    if (c < 0x20 || c > 0x7e) return std::nullopt;
  }
  QByteArray block(kKeyBlockSize, '\0');
  std::memcpy(block.data(), text->constData(), text->size());
  std::memcpy(block.data() + kKeyTextFieldSize, key->constData(), kKeyFieldSize);
  return block;
}

std::optional<QByteArray> ReadArchiveKeyFile(const QString& path, QString* error) {
  const auto content = ReadRegularFile(path, kKeyFileLimit, error);
  if (!content) return std::nullopt;
  auto block = ParseArchiveKey(*content);
  if (!block && error) *error = QStringLiteral("not a key file");
  return block;
}

QByteArray DeriveArchivePassword(const QByteArray& constantBlock) {
  if (constantBlock.size() != kKeyBlockSize) return {};
  const auto* block = reinterpret_cast<const std::uint8_t*>(constantBlock.constData());
  const int textLength = static_cast<int>(strnlen(constantBlock.constData(), kKeyTextFieldSize));
  // Rounds up to whole cipher blocks: 20 characters give 32 bytes, with zero fill completing the
  // second block. The longest text, 1900, gives 1904, which still lies inside the 1932-byte block.
  const int length = (textLength + 15) / 16 * 16;
  Aes aes;
  if (!aes.SetKey(block + kKeyTextFieldSize, kPasswordKeyBytes)) return {};
  std::vector<std::uint8_t> cipher(length);
  const std::uint8_t zeroIv[Aes::kBlockSize] = {};
  aes.EncryptCbc(block, length, zeroIv, cipher.data());
  QByteArray password;
  for (std::uint8_t byte : cipher) {
    if (byte == 0) break;
    static const char kHex[] = "0123456789abcdef";
    password.append(kHex[byte >> 4]);
    password.append(kHex[byte & 0xf]);
  }
  std::fill(cipher.begin(), cipher.end(), 0);
  return password;
}
