// The AES cipher against the standard's vectors and OpenSSL, and the archive
// password derived from a key file.
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "skin/aes.h"
#include "skin/archive_key.h"
#include "skin/archive_fixture.h"

namespace {

// fromHex skips characters that are not hexadecimal digits, so a typing error in a vector shortens
// the result instead of failing.
std::vector<std::uint8_t> Hex(const char* hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  return {bytes.begin(), bytes.end()};
}

// toHex writes lower-case digits, so expected values compared with it have to be in lower case as
// well.
QByteArray ToHex(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex();
}

// OpenSSL's AES-192-CBC of whole blocks, as the outside oracle.
QByteArray OpenSslCbc192(const QByteArray& key, const QByteArray& plain) {
  QProcess openssl;
  // The vector is 32 zero digits, thus 16 zero bytes. With -nopad the output is as long as the
  // input, which must therefore be whole blocks.
  openssl.start("openssl", {"enc", "-aes-192-cbc", "-nopad", "-K", key.toHex(), "-iv",
                            QByteArray(32, '0')});
  // Callers compare the size of the result with that of their input, so an empty result is
  // reported there as openssl not having run.
  if (!openssl.waitForStarted(10000)) return {};
  openssl.write(plain);
  // openssl reads its input to the end; with the channel left open it would go on waiting and the
  // call below would time out.
  openssl.closeWriteChannel();
  openssl.waitForFinished(10000);
  return openssl.readAllStandardOutput();
}

// First: two threads that both bring up the tables, before anything else has.
TEST(Aes, TablesComeUpOnceWhenTwoThreadsStartTogether) {
  const auto key = Hex("000102030405060708090a0b0c0d0e0f1011121314151617");
  const auto plain = Hex("00112233445566778899aabbccddeeff");
  // A buffer for each thread and an Aes object inside the lambda: the threads share the read-only
  // key and text and whatever tables the class keeps, nothing else.
  std::vector<std::uint8_t> out[2] = {std::vector<std::uint8_t>(16), std::vector<std::uint8_t>(16)};
  auto run = [&](int i) {
    Aes aes;
    aes.SetKey(key.data(), key.size());
    aes.EncryptBlock(plain.data(), out[i].data());
  };
  std::thread a(run, 0), b(run, 1);
  // Both threads must have finished before their buffers are read; a std::thread destroyed while
  // still joinable would also end the program.
  a.join();
  b.join();
  EXPECT_EQ(ToHex(out[0]), "dda97ca4864cdfe06eaf70a0ec0d7191");
  EXPECT_EQ(out[0], out[1]);
}

TEST(Aes, StandardVectorsForAllKeySizes) {
  struct Case {
    const char* key;
    const char* cipher;
  };
  // The example vectors of the standard's appendix C.
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  // A single block, so ECB over 16 bytes is exactly one run of the block cipher and can be held
  // against the example vectors.
  const auto plain = Hex("00112233445566778899aabbccddeeff");
  for (const Case& c : cases) {
    const auto key = Hex(c.key);
    Aes aes;
    ASSERT_TRUE(aes.SetKey(key.data(), key.size()));
    std::vector<std::uint8_t> cipher(16), back(16);
    ASSERT_TRUE(aes.EncryptEcb(plain.data(), 16, cipher.data()));
    EXPECT_EQ(ToHex(cipher), c.cipher) << key.size() * 8 << "-bit key";
    ASSERT_TRUE(aes.DecryptEcb(cipher.data(), 16, back.data()));
    EXPECT_EQ(back, plain) << key.size() * 8 << "-bit key";
  }
}

TEST(Aes, CbcAes192VectorsEncryptAndDecrypt) {
  const auto key = Hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  // Four blocks, so the chaining is tested as well: from the second block on, each is mixed with
  // the cipher block before it.
  const auto plain = Hex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const QByteArray expected =
      "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
      "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd";
  Aes aes;
  ASSERT_TRUE(aes.SetKey(key.data(), key.size()));
  std::vector<std::uint8_t> cipher(plain.size());
  ASSERT_TRUE(aes.EncryptCbc(plain.data(), plain.size(), iv.data(), cipher.data()));
  EXPECT_EQ(ToHex(cipher), expected);
  // In place, as the derivation and callers may do.
  std::vector<std::uint8_t> buffer = cipher;
  // In place, a cipher block has to be kept before it is overwritten, because decrypting the next
  // block still needs it. A separate output buffer would hide a mistake there.
  ASSERT_TRUE(aes.DecryptCbc(buffer.data(), buffer.size(), iv.data(), buffer.data()));
  EXPECT_EQ(buffer, plain);
}

TEST(Aes, RandomMultiBlockCbcAgreesWithOpenSsl) {
  // A fixed seed repeats the same key and text on every run. Both sizes are multiples of four, 24
  // and 592 bytes, so fillRange fills them completely with 6 and 148 words.
  QRandomGenerator random(20240611);
  QByteArray key(24, '\0'), plain(16 * 37, '\0');
  random.fillRange(reinterpret_cast<quint32*>(key.data()), key.size() / 4);
  random.fillRange(reinterpret_cast<quint32*>(plain.data()), plain.size() / 4);
  Aes aes;
  ASSERT_TRUE(aes.SetKey(reinterpret_cast<const std::uint8_t*>(key.constData()), 24));
  QByteArray cipher(plain.size(), '\0');
  // The same zero vector that OpenSslCbc192 passes; the two results can agree only if both start
  // from it.
  const std::uint8_t zero[16] = {};
  ASSERT_TRUE(aes.EncryptCbc(reinterpret_cast<const std::uint8_t*>(plain.constData()), plain.size(),
                             zero, reinterpret_cast<std::uint8_t*>(cipher.data())));
  const QByteArray oracle = OpenSslCbc192(key, plain);
  ASSERT_EQ(oracle.size(), plain.size()) << "openssl did not run";
  EXPECT_EQ(cipher.toHex(), oracle.toHex());
}

TEST(Aes, RefusesBadKeysAndPartialBlocks) {
  Aes aes;
  const std::uint8_t key[32] = {};
  std::uint8_t buffer[32] = {};
  // AES takes keys of 16, 24 or 32 bytes. The lengths here lie below, between and just above
  // these, and a refused key leaves the object without one, as the next check shows.
  for (std::size_t length : {0, 8, 20, 31, 33}) EXPECT_FALSE(aes.SetKey(key, length)) << length;
  EXPECT_FALSE(aes.EncryptEcb(buffer, 16, buffer)) << "no key set";
  ASSERT_TRUE(aes.SetKey(key, 16));
  EXPECT_FALSE(aes.EncryptCbc(buffer, 17, key, buffer));
  EXPECT_FALSE(aes.DecryptEcb(buffer, 15, buffer));
}

// The password step by step, with OpenSSL doing the cipher: the text's
// blocks (the last one running into the zero bytes and the key field), cut at
// the first zero byte of the output, in lower-case hexadecimal.
TEST(ArchivePassword, FollowsTheDerivationForLongAndShortTexts) {
  for (int textLength : {1898, 1900, 20, 16}) {
    for (char seed : {'a', 'q', 'z'}) {
      const auto block = ParseArchiveKey(fixture::KeyFileText(seed, textLength));
      ASSERT_TRUE(block) << textLength;
      ASSERT_EQ(block->size(), kKeyBlockSize);
      // Rounded up to whole blocks. A text of 1898 covers 1904 bytes: the text, two zero bytes
      // that fill its field of 1900, and the first four bytes of the key. A text of 20 covers 32
      // with twelve zero bytes, and one of 16 fills its block exactly.
      const int covered = (textLength + 15) / 16 * 16;
      // The key field follows the text field. It holds 32 bytes, written as 64 digits in the file,
      // of which the cipher takes the first 24.
      const QByteArray cipher = OpenSslCbc192(block->mid(kKeyTextFieldSize, 24), block->left(covered));
      ASSERT_EQ(cipher.size(), covered) << "openssl did not run";
      // indexOf gives -1 when the output has no zero byte, and then all of it counts.
      const QByteArray expected = cipher.left(cipher.indexOf('\0') < 0 ? cipher.size() : cipher.indexOf('\0')).toHex();
      const QByteArray password = DeriveArchivePassword(*block);
      // Compared inside EXPECT_TRUE, so a failure prints the text length and the seed but not the
      // two passwords.
      EXPECT_TRUE(password == expected) << "text of " << textLength << ", seed " << seed;
      EXPECT_EQ(password.size() % 2, 0);
      EXPECT_EQ(password, password.toLower());
    }
  }
  EXPECT_TRUE(DeriveArchivePassword(QByteArray(10, 'x')).isEmpty());
}

TEST(ArchivePassword, KeyFilesThatAreNotOneGiveNothing) {
  const QByteArray good = fixture::KeyFileText('k');
  const QByteArray key = "key=" + QByteArray(64, 'a');
  struct Case {
    const char* what;
    QByteArray text;
    bool valid;
  };
  // The refused cases sit close to the limits: a text has 1 to 1900 characters, and 62 digits are
  // whole bytes but still too few for a key. An unknown line spoils the whole file instead of
  // being skipped.
  const Case cases[] = {
      {"the test key", good, true},
      {"CR LF lines and comments", "# c\r\ntext=abc\r\n" + key + "\r\n", true},
      {"no key line", "text=abc\n", false},
      {"no text line", key + "\n", false},
      {"empty text", "text=\n" + key, false},
      {"text longer than its field", "text=" + QByteArray(1901, 'x') + "\n" + key, false},
      {"a control character in the text", "text=a\tb\n" + key, false},
      {"short key", "text=abc\nkey=" + QByteArray(62, 'a'), false},
      {"key not hexadecimal", "text=abc\nkey=" + QByteArray(63, 'a') + "g", false},
      {"an unknown line", "text=abc\n" + key + "\nsalt=1\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseArchiveKey(c.text).has_value(), c.valid) << c.what;
  EXPECT_FALSE(ReadArchiveKeyFile("/nonexistent/ResStorage.key"));
}

}  // namespace
