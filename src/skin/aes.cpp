/*
 * Encrypts and decrypts with AES under 16-, 24- or 32-byte keys, in ECB and CBC mode. SetKey must
 * succeed first: it expands the key into one set of round keys for each direction, which the block
 * methods combine with lookup tables built on first use. The ECB and CBC methods loop over whole
 * blocks and add no padding.
 */
#include "skin/aes.h"

#include <cstring>

namespace {

// The S-box, its inverse, the round constants and the combined round tables
// (SubBytes + MixColumns for encryption, InvSubBytes + InvMixColumns for
// decryption), one table per byte position.
struct AesTables {
  std::uint8_t sbox[256];
  std::uint8_t inverseSbox[256];
  std::uint32_t rcon[10];
  std::uint32_t te[4][256];
  std::uint32_t td[4][256];

  AesTables() {
    // Powers and logarithms of the generator 3 in GF(2^8) give the
    // multiplicative inverses.
    std::uint8_t power[256];
    std::uint8_t logarithm[256] = {};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
      power[i] = x;
      logarithm[x] = static_cast<std::uint8_t>(i);
      // x ^ Times2(x) is 3 * x in the field, so x runs 1, 3, 5, 15, 17 and on through all 255
      // non-zero values.
      x = static_cast<std::uint8_t>(x ^ Times2(x));
    }
    power[255] = power[0];
    for (int i = 0; i < 256; ++i) {
      // The inverse of 3^n is 3^(255 - n). The remainder handles the value 1, whose logarithm 0
      // would give exponent 255; 0 has no inverse and stands for itself.
      const std::uint8_t inverse = i == 0 ? 0 : power[(255 - logarithm[i]) % 255];
      // The affine transformation.
      std::uint8_t s = inverse;
      // XORs in the inverse rotated left by 1 to 4 bits. For i = 1 that gives 0x1f, and 0x63 turns
      // it into 0x7c.
      for (int shift = 1; shift <= 4; ++shift)
        s ^= static_cast<std::uint8_t>((inverse << shift) | (inverse >> (8 - shift)));
      s ^= 0x63;
      sbox[i] = s;
      inverseSbox[s] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t r = 1;
    // Each constant sits in the top byte, doubling from 0x01 to 0x80 and then going on with 0x1b
    // and 0x36.
    for (auto& c : rcon) {
      c = static_cast<std::uint32_t>(r) << 24;
      r = Times2(r);
    }
    // Needs a loop of its own: inverseSbox is filled out of order and is complete only after the
    // loop above.
    for (int i = 0; i < 256; ++i) {
      const std::uint8_t s = sbox[i];
      // For i = 0, s is 0x63 and e is 0xc66363a5: 2s, s, s, 3s from the top byte down.
      const std::uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
      const std::uint8_t v = inverseSbox[i];
      const std::uint32_t d =
          Word(Multiply(v, 14), Multiply(v, 9), Multiply(v, 13), Multiply(v, 11));
      for (int k = 0; k < 4; ++k) {
        te[k][i] = RotateRight(e, 8 * k);
        td[k][i] = RotateRight(d, 8 * k);
      }
    }
  }

  static std::uint8_t Times2(std::uint8_t v) {
    // When the top bit is shifted out, 0x1b reduces the result back into 8 bits: 0x80 becomes
    // 0x1b.
    return static_cast<std::uint8_t>((v << 1) ^ ((v & 0x80) ? 0x1b : 0));
  }
  static std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b) {
      if (b & 1) product ^= a;
      a = Times2(a);
      b >>= 1;
    }
    return product;
  }
  static std::uint32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d;
  }
  static std::uint32_t RotateRight(std::uint32_t v, int bits) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0, which the first
    // table of each set uses.
    return bits == 0 ? v : (v >> bits) | (v << (32 - bits));
  }
};

const AesTables& Tables() {
  // A function-local static is initialised exactly once, also when two
  // threads arrive at the same time.
  static const AesTables tables;
  return tables;
}

std::uint32_t Load32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

void Store32(std::uint32_t v, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t SubWord(const AesTables& t, std::uint32_t w) {
  return AesTables::Word(t.sbox[w >> 24], t.sbox[(w >> 16) & 0xff], t.sbox[(w >> 8) & 0xff],
                         t.sbox[w & 0xff]);
}

}  // namespace

bool Aes::SetKey(const std::uint8_t* key, std::size_t keyLength) {
  // Cleared before the length check, so a refused key does not leave the previous round count
  // behind.
  rounds = 0;
  if (keyLength != 16 && keyLength != 24 && keyLength != 32) return false;
  const AesTables& t = Tables();
  const int nk = static_cast<int>(keyLength / 4);
  // Keys of 16, 24 and 32 bytes give 10, 12 and 14 rounds and 44, 52 and 60 words.
  const int nr = nk + 6;
  const int words = 4 * (nr + 1);
  std::uint32_t* w = encryptKeys.data();
  for (int i = 0; i < nk; ++i) w[i] = Load32(key + 4 * i);
  for (int i = nk; i < words; ++i) {
    std::uint32_t temp = w[i - 1];
    // Every nk-th word is rotated left by a byte, substituted and given a round constant; the
    // highest constant index is 9, at word 40 of a 16-byte key. A 32-byte key has one more
    // substitution halfway between.
    if (i % nk == 0)
      temp = SubWord(t, (temp << 8) | (temp >> 24)) ^ t.rcon[i / nk - 1];
    else if (nk > 6 && i % nk == 4)
      temp = SubWord(t, temp);
    w[i] = w[i - nk] ^ temp;
  }
  // The equivalent inverse cipher: round keys in reverse order, the middle
  // ones passed through InvMixColumns (td of sbox undoes the InvSubBytes).
  std::uint32_t* d = decryptKeys.data();
  for (int r = 0; r <= nr; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t k = w[4 * (nr - r) + c];
      if (r == 0 || r == nr) {
        d[4 * r + c] = k;
      } else {
        d[4 * r + c] = t.td[0][t.sbox[k >> 24]] ^ t.td[1][t.sbox[(k >> 16) & 0xff]] ^
                       t.td[2][t.sbox[(k >> 8) & 0xff]] ^ t.td[3][t.sbox[k & 0xff]];
      }
    }
  }
  rounds = nr;
  return true;
}

// Works in place, as EncryptCbc relies on: all 16 bytes are loaded before anything is written. It
// needs a key set by SetKey.
void Aes::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const AesTables& t = Tables();
  const std::uint32_t* rk = encryptKeys.data();
  std::uint32_t s0 = Load32(in) ^ rk[0], s1 = Load32(in + 4) ^ rk[1];
  std::uint32_t s2 = Load32(in + 8) ^ rk[2], s3 = Load32(in + 12) ^ rk[3];
  for (int r = 1; r < rounds; ++r) {
    rk += 4;
    // Taking each byte from the next column does ShiftRows, and the tables do the substitution and
    // mixing. The results wait in t0 to t3 because each of them reads all four old columns.
    const std::uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xff] ^
                             t.te[2][(s2 >> 8) & 0xff] ^ t.te[3][s3 & 0xff] ^ rk[0];
    const std::uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xff] ^
                             t.te[2][(s3 >> 8) & 0xff] ^ t.te[3][s0 & 0xff] ^ rk[1];
    const std::uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xff] ^
                             t.te[2][(s0 >> 8) & 0xff] ^ t.te[3][s1 & 0xff] ^ rk[2];
    const std::uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xff] ^
                             t.te[2][(s1 >> 8) & 0xff] ^ t.te[3][s2 & 0xff] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  // The last round has no MixColumns, so it uses the plain S-box.
  auto last = [&t](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return AesTables::Word(t.sbox[a >> 24], t.sbox[(b >> 16) & 0xff], t.sbox[(c >> 8) & 0xff],
                           t.sbox[d & 0xff]);
  };
  Store32(last(s0, s1, s2, s3) ^ rk[0], out);
  Store32(last(s1, s2, s3, s0) ^ rk[1], out + 4);
  Store32(last(s2, s3, s0, s1) ^ rk[2], out + 8);
  Store32(last(s3, s0, s1, s2) ^ rk[3], out + 12);
}

void Aes::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const AesTables& t = Tables();
  const std::uint32_t* rk = decryptKeys.data();
  std::uint32_t s0 = Load32(in) ^ rk[0], s1 = Load32(in + 4) ^ rk[1];
  std::uint32_t s2 = Load32(in + 8) ^ rk[2], s3 = Load32(in + 12) ^ rk[3];
  for (int r = 1; r < rounds; ++r) {
    rk += 4;
    // The columns are taken in the opposite order, s0, s3, s2, s1, which undoes the row shift of
    // encryption.
    const std::uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xff] ^
                             t.td[2][(s2 >> 8) & 0xff] ^ t.td[3][s1 & 0xff] ^ rk[0];
    const std::uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xff] ^
                             t.td[2][(s3 >> 8) & 0xff] ^ t.td[3][s2 & 0xff] ^ rk[1];
    const std::uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xff] ^
                             t.td[2][(s0 >> 8) & 0xff] ^ t.td[3][s3 & 0xff] ^ rk[2];
    const std::uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xff] ^
                             t.td[2][(s1 >> 8) & 0xff] ^ t.td[3][s0 & 0xff] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  auto last = [&t](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return AesTables::Word(t.inverseSbox[a >> 24], t.inverseSbox[(b >> 16) & 0xff],
                           t.inverseSbox[(c >> 8) & 0xff], t.inverseSbox[d & 0xff]);
  };
  Store32(last(s0, s3, s2, s1) ^ rk[0], out);
  Store32(last(s1, s0, s3, s2) ^ rk[1], out + 4);
  Store32(last(s2, s1, s0, s3) ^ rk[2], out + 8);
  Store32(last(s3, s2, s1, s0) ^ rk[3], out + 12);
}

bool Aes::EncryptEcb(const std::uint8_t* in, std::size_t length, std::uint8_t* out) const {
  // An empty input succeeds and writes nothing; a length that is not a whole number of blocks is
  // refused before any output.
  if (!HasKey() || length % kBlockSize != 0) return false;
  for (std::size_t i = 0; i < length; i += kBlockSize) EncryptBlock(in + i, out + i);
  return true;
}

bool Aes::DecryptEcb(const std::uint8_t* in, std::size_t length, std::uint8_t* out) const {
  if (!HasKey() || length % kBlockSize != 0) return false;
  for (std::size_t i = 0; i < length; i += kBlockSize) DecryptBlock(in + i, out + i);
  return true;
}

bool Aes::EncryptCbc(const std::uint8_t* in, std::size_t length, const std::uint8_t* iv,
                     std::uint8_t* out) const {
  if (!HasKey() || length % kBlockSize != 0) return false;
  // The chain is a local copy, so the caller's iv stays unchanged; to continue a message in
  // another call, pass the last ciphertext block as iv.
  std::uint8_t chain[kBlockSize];
  std::memcpy(chain, iv, kBlockSize);
  for (std::size_t i = 0; i < length; i += kBlockSize) {
    for (std::size_t k = 0; k < kBlockSize; ++k) chain[k] ^= in[i + k];
    EncryptBlock(chain, chain);
    std::memcpy(out + i, chain, kBlockSize);
  }
  return true;
}

bool Aes::DecryptCbc(const std::uint8_t* in, std::size_t length, const std::uint8_t* iv,
                     std::uint8_t* out) const {
  if (!HasKey() || length % kBlockSize != 0) return false;
  std::uint8_t chain[kBlockSize], cipher[kBlockSize], plain[kBlockSize];
  std::memcpy(chain, iv, kBlockSize);
  for (std::size_t i = 0; i < length; i += kBlockSize) {
    std::memcpy(cipher, in + i, kBlockSize);  // before `out` may overwrite it
    DecryptBlock(cipher, plain);
    // Here chain still holds the previous ciphertext block, or the iv for the first one, so it may
    // be replaced only after this XOR.
    for (std::size_t k = 0; k < kBlockSize; ++k) out[i + k] = plain[k] ^ chain[k];
    std::memcpy(chain, cipher, kBlockSize);
  }
  return true;
}
