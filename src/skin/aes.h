#pragma once
// The AES block cipher (FIPS-197): 128-bit blocks, 128, 192 or 256-bit keys,
// electronic-codebook and cipher-block-chaining modes without padding.
// The tables are computed once, at first use, by whichever thread comes first.
#include <array>
#include <cstddef>
#include <cstdint>

class Aes {
 public:
  static constexpr std::size_t kBlockSize = 16;

  // Sets the key (16, 24 or 32 bytes); false for any other length, and the
  // cipher is then unusable.
  bool SetKey(const std::uint8_t* key, std::size_t keyLength);
  bool HasKey() const { return rounds != 0; }

  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

  // Whole blocks only: false when length is not a multiple of 16 or no key is
  // set. `in` and `out` may be the same buffer.
  bool EncryptEcb(const std::uint8_t* in, std::size_t length, std::uint8_t* out) const;
  bool DecryptEcb(const std::uint8_t* in, std::size_t length, std::uint8_t* out) const;
  bool EncryptCbc(const std::uint8_t* in, std::size_t length, const std::uint8_t* iv,
                  std::uint8_t* out) const;
  bool DecryptCbc(const std::uint8_t* in, std::size_t length, const std::uint8_t* iv,
                  std::uint8_t* out) const;

 private:
  int rounds = 0;  // 10, 12 or 14; 0 without a key
  std::array<std::uint32_t, 60> encryptKeys{};
  std::array<std::uint32_t, 60> decryptKeys{};
};
