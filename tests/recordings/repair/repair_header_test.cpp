// The built header against the camera's header sets, box by box and byte by
// byte, and the sizes of the header region and of the repaired file.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "recordings/repair/repair.h"
#include "recordings/repair/repair_header.h"
#include "recordings/repair/repair_write.h"
#include "recordings/repair/mp4_boxes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Spaces are dropped before the digits are paired, so the expected bytes can be grouped by field
// at will: "0018 ffff" gives 00 18 ff ff. A last digit without a partner is ignored rather than
// reported, so a mistyped string shows up only as a length mismatch in the comparison.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

// The left side is taken by value, so appending changes a copy and expected byte strings can be
// chained without altering their parts.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lays out 13 video samples of 5000 to 5012 bytes, with audio of 300 to 312 bytes after each and a
// 70-byte text sample at i = 0, 6 and 12. The samples touch: the first video sample is at 0, its
// audio at 5000, the text at 5300 and the next video sample at 5370. Offsets count from the start
// of the media data, not of the repaired file. Other tests depend on these counts and sizes.
RepairScan SmallScan(int templateSet, bool audio = true, bool text = true) {
  RepairScan scan;
  scan.templateSet = templateSet;
  std::uint64_t at = 0;
  for (int i = 0; i < 13; ++i) {
    scan.video.push_back({at, 5000u + i});
    at += 5000 + i;
    if (audio) {
      scan.audio.push_back({at, 300u + i});
      at += 300 + i;
    }
    if (text && i % 6 == 0) {
      scan.text.push_back({at, 70});
      at += 70;
    }
  }
  // Sync samples are numbered from 1, so these are video[0] and video[8].
  scan.sync = {1, 9};
  scan.dataLength = at;
  scan.fileLength = at;
  return scan;
}

// The top bit is set, so the header times are also checked above the signed 32-bit range.
constexpr std::uint32_t kTime = 0xe1234567;

// What differs between the header sets. Some fields depend on each other: vorkSize is 8 bytes of
// box header plus the length of vork, and vorkSize + udtaFree is 248 in both sets, which keeps
// 'udta' at 384 bytes. The bytes in amba20 repeat delta and timescale: 00001776 is 6006 and
// 0002bf20 is 180000.
struct SetCase {
  int templateSet;
  std::uint32_t timescale, delta, vorkSize, udtaFree, trackFlags, mediaTime, stsdSize, fixedTime;
  const char* vork;
  const char* amba12;  // bytes 12-15 of 'AMBA'
  const char* amba20;  // bytes 20-27
  const char* sps;
};

// The media time of 24024 is four sample durations of 6006; the other set starts its edit at 0.
const SetCase kSetS = {0, 180000, 6006, 14, 234, 7, 24024, 177, 0xcf84de2c, "Pelvar", "01030f00", "00001776 0002bf20",
                       "274d00289a6603c0113f2e02d900000303e90000ea60e86000b71c0002dc6dbbcb8d0c0016e380005b8db77970f844228b"};
const SetCase kSetT = {2, 30000, 1001, 19, 229, 3, 0, 203, 0xcee9467e, "PELVAR_0.00", "01010800", "000003e9 00007530",
                       "274d00289a6403c0113f2e03ec800001f4800075307430005b8e00016e365de5c686000b71c0002dc6cbbcb850"};

class RepairHeaderSet : public testing::TestWithParam<SetCase> {};

// Builds one header from SmallScan and compares it with bytes put together here by hand, so an
// error in the builder cannot hide in the expectation. Where a table is too long to write out, its
// box size is checked first and then its entries.
TEST_P(RepairHeaderSet, BoxSizesAndFixedContents) {
  const SetCase& c = GetParam();
  const RepairScan scan = SmallScan(c.templateSet);
  const Bytes h = BuildRepairHeaderBytes(scan, kTime);
  const std::uint32_t H = 64 * 1024;
  ASSERT_EQ(h.size(), H);
  const BoxTree t(h);
  // The counts have to match what SmallScan produces. DUR is in units of the timescale: 13 * 6006
  // = 78078 for the first set and 13 * 1001 = 13013 for the second.
  const std::uint32_t V = 13, A = 13, X = 3, DUR = V * c.delta;

  EXPECT_EQ(t.order, (std::vector<std::string>{"ftyp", "moov", "moov/mvhd", "moov/udta", "moov/trak1", "moov/trak2",
                                               "moov/trak3", "free", "mdat"}));
  EXPECT_EQ(Bytes(h.begin(), h.begin() + 32), FromHex("00000020 66747970 61766331 00000000 61766331 69736f6d 0000000000000000"));
  // The fixed 500 bytes are the 'moov' header (8), 'mvhd' (108) and 'udta' (384). With the 32-byte
  // 'ftyp' in front, the first track therefore starts at 532.
  EXPECT_EQ(t["moov"].size, 500 + t["moov/trak1"].size + t["moov/trak2"].size + t["moov/trak3"].size);
  EXPECT_EQ(t["moov/trak1"].at, 532u);
  EXPECT_EQ(t["mdat"].at, H - 8);
  // A box size includes its own 8-byte header, and that header is the last thing in the region, so
  // the media data begins exactly at H.
  EXPECT_EQ(Be32(h, H - 8), scan.dataLength + 8);

  // mvhd
  const Bytes mvhd = t["moov/mvhd"].Body(h);
  ASSERT_EQ(t["moov/mvhd"].size, 108u);
  EXPECT_EQ(Be32(mvhd, 0), 0u);
  EXPECT_EQ(Be32(mvhd, 4), kTime);
  EXPECT_EQ(Be32(mvhd, 8), kTime);
  EXPECT_EQ(Be32(mvhd, 12), c.timescale);
  EXPECT_EQ(Be32(mvhd, 16), DUR);
  // The rest of 'mvhd' is the same in both sets: rate and volume 1.0, the identity matrix, zeros,
  // and the next track id 4, one past the three tracks.
  EXPECT_EQ(Bytes(mvhd.begin() + 20, mvhd.end()),
            FromHex("00010000 0100 00000000000000000000 00010000 00000000 00000000 00000000 00010000 00000000 "
                    "00000000 00000000 40000000 000000000000000000000000000000000000000000000000 00000004"));

  // udta: VORK first, AMBA, then 'free' with "repair".
  EXPECT_EQ(t["moov/udta"].size, 384u);
  EXPECT_EQ(t["moov/udta/VORK"].size, c.vorkSize);
  EXPECT_EQ(t["moov/udta/VORK"].at, t["moov/udta"].at + 8);
  const Bytes vork = t["moov/udta/VORK"].Body(h);
  EXPECT_EQ(std::string(vork.begin(), vork.end()), c.vork);
  // This holds the whole 128-byte box with its size and type, unlike the body comparisons around
  // it, so the offsets below count from the start of the box.
  Bytes amba(128, 0);
  const Bytes start = FromHex("00000080 414d4241 00100009 01030f00 00000004 00001776 0002bf20 00b71b00 00b71b00 00000001");
  std::copy(start.begin(), start.end(), amba.begin());
  const Bytes b12 = FromHex(c.amba12), b20 = FromHex(c.amba20);
  // The common bytes already carry the first set's values at 12 and 20; the copies put in those of
  // the set under test, so they must come after the common bytes.
  std::copy(b12.begin(), b12.end(), amba.begin() + 12);
  std::copy(b20.begin(), b20.end(), amba.begin() + 20);
  amba[58] = 1;
  amba[126] = 1;
  amba[127] = 5;
  const Box& ambaBox = t["moov/udta/AMBA"];
  EXPECT_EQ(Bytes(h.begin() + ambaBox.at, h.begin() + ambaBox.at + ambaBox.size), amba);
  // The size in the set includes the 8-byte box header, which the body leaves out. The rest after
  // "repair" must be zero.
  Bytes udtaFree(c.udtaFree - 8, 0);
  std::copy_n("repair", 6, udtaFree.begin());
  EXPECT_EQ(t["moov/udta/free"].Body(h), udtaFree);

  // Video track.
  const std::string v = "moov/trak1/";
  const Bytes tkhd = t[v + "tkhd"].Body(h);
  ASSERT_EQ(t[v + "tkhd"].size, 92u);
  EXPECT_EQ(Be32(tkhd, 0), c.trackFlags);
  EXPECT_EQ(Be32(tkhd, 12), 1u);
  EXPECT_EQ(Be32(tkhd, 20), DUR);
  // Width and height are 16.16 fixed-point numbers, so the pixel count sits in the upper half.
  EXPECT_EQ(Be32(tkhd, 76), 1920u << 16);
  EXPECT_EQ(Be32(tkhd, 80), 1080u << 16);
  EXPECT_EQ(t[v + "edts"].size, 36u);
  // One edit entry of 12 bytes: duration, media time and rate. The two numbers are written high
  // byte first, and the 1 in e[9] makes the rate 00010000, which is 1.0. With the 16 bytes before
  // the entry and the 8-byte 'edts' header this gives the 36 bytes checked above.
  EXPECT_EQ(t[v + "edts/elst"].Body(h), FromHex("00000000 00000001") + [&] {
    Bytes e(12);
    for (int i = 0; i < 4; ++i) {
      e[i] = static_cast<std::uint8_t>(DUR >> (24 - 8 * i));
      e[4 + i] = static_cast<std::uint8_t>(c.mediaTime >> (24 - 8 * i));
    }
    e[9] = 1;
    return e;
  }());
  EXPECT_EQ(t[v + "mdia/mdhd"].size, 32u);
  EXPECT_EQ(Be32(t[v + "mdia/mdhd"].Body(h), 12), c.timescale);
  const Bytes hdlr = t[v + "mdia/hdlr"].Body(h);
  ASSERT_EQ(t[v + "mdia/hdlr"].size, 46u);
  EXPECT_EQ(std::string(hdlr.begin() + 8, hdlr.begin() + 12), "vide");
  // The name is preceded by its length, 13. The literal is split because a hex escape takes in
  // every hex digit that follows, and the "A" of the name is one.
  EXPECT_EQ(std::string(hdlr.begin() + 24, hdlr.end()), "\x0d" "Ambarella AVC");
  EXPECT_EQ(t[v + "mdia/minf/vmhd"].Body(h), FromHex("00000001 0000 000000000000"));
  EXPECT_EQ(t[v + "mdia/minf/dinf"].size, 36u);
  EXPECT_EQ(t[v + "mdia/minf/dinf/dref"].Body(h), FromHex("00000000 00000001 0000000c 75726c20 00000001"));
  const std::string s = v + "mdia/minf/stbl/";
  ASSERT_EQ(t[s + "stsd"].size, c.stsdSize);
  const Bytes stsd = t[s + "stsd"].Body(h);
  Bytes entry = FromHex("000000000000 0001 00000000000000000000000000000000 0780 0438 00480000 00480000 00000000 0001");
  // The encoder name fills a fixed 32-byte field: the length 21, 21 characters and 10 zeros.
  entry.push_back(21);
  for (char ch : std::string_view("Ambarella AVC encoder")) entry.push_back(ch);
  entry.resize(entry.size() + 10, 0);
  entry = entry + FromHex("0018 ffff");
  // Only this set has the two extra boxes of 18 and 12 bytes ahead of 'avcC'. They make up for
  // more than the parameter set that is 4 bytes shorter: 203 bytes of 'stsd' against 177.
  if (c.templateSet == 2)
    entry = entry + FromHex("00000012 636f6c72 61636c63 0001 0001 0001 0000000c 67616d61 00023333");
  // Three zero bytes follow the listed parameter set and count towards its stored length, giving
  // 49 + 3 = 52 and 45 + 3 = 48.
  const Bytes sps = FromHex(c.sps) + Bytes(3, 0);
  Bytes avcC = FromHex("014d0028ffe1");
  // The length takes two bytes; the upper one can be a constant 0 because both sizes are below
  // 256.
  avcC.push_back(0);
  avcC.push_back(static_cast<std::uint8_t>(sps.size()));
  avcC = avcC + sps + FromHex("01 0004 28ee3c80");
  Bytes avcCBox = {0, 0, 0, static_cast<std::uint8_t>(avcC.size() + 8), 'a', 'v', 'c', 'C'};
  entry = entry + avcCBox + avcC;
  EXPECT_EQ(sps.size(), c.templateSet == 0 ? 52u : 48u);
  // The first 16 bytes of the body are version, entry count, entry size and entry type; the
  // expected entry starts after them.
  EXPECT_EQ(Bytes(stsd.begin() + 16, stsd.end()), entry);
  EXPECT_EQ(t[s + "stts"].Body(h), FromHex("00000000 00000001 0000000d") + FromHex(c.templateSet == 0 ? "00001776" : "000003e9"));
  // Every chunk holds one sample, which is why 'stco' below has an offset for each video sample
  // and not for groups of them.
  EXPECT_EQ(t[s + "stsc"].Body(h), FromHex("00000000 00000001 00000001 00000001 00000001"));
  EXPECT_EQ(t[s + "stsz"].size, 20 + 4 * V);
  EXPECT_EQ(t[s + "stco"].size, 16 + 4 * V);
  EXPECT_EQ(t[s + "stss"].Body(h), FromHex("00000000 00000002 00000001 00000009"));
  const Bytes stsz = t[s + "stsz"].Body(h), stco = t[s + "stco"].Body(h);
  for (std::uint32_t i = 0; i < V; ++i) {
    EXPECT_EQ(Be32(stsz, 12 + 4 * i), scan.video[i].size);
    // The scan's offsets start at the media data, so each one moves up by the length of the header
    // region. A region of another size would change every entry.
    EXPECT_EQ(Be32(stco, 8 + 4 * i), scan.video[i].offset + H);
  }
  if (c.templateSet == 0) {
    EXPECT_FALSE(t.Has(s + "sdtp"));
    const Bytes ctts = t[s + "ctts"].Body(h);
    ASSERT_EQ(t[s + "ctts"].size, 16 + 8 * V);
    for (std::uint32_t i = 0; i < V; ++i) {
      EXPECT_EQ(Be32(ctts, 8 + 8 * i), 1u);
      // Each sample has its own entry, even where neighbours are equal. Samples 0, 3, 6, 9 and 12
      // are shown 18018 units later, three durations of 6006, and the others have no offset.
      EXPECT_EQ(Be32(ctts, 12 + 8 * i), i % 3 == 0 ? 18018u : 0u) << i;
    }
  } else {
    EXPECT_FALSE(t.Has(s + "ctts"));
    EXPECT_EQ(t[s + "sdtp"].Body(h), Bytes(4 + V, 0));
  }

  // Audio track.
  const std::string a = "moov/trak2/";
  const Bytes atkhd = t[a + "tkhd"].Body(h);
  EXPECT_EQ(Be32(atkhd, 12), 2u);
  EXPECT_EQ(Be32(atkhd, 32), 0x00000001u);  // layer 0, alternate group 1
  EXPECT_EQ(Be32(atkhd, 36), 0x01000000u);  // volume 0x0100
  EXPECT_EQ(Be32(atkhd, 76), 0u);
  EXPECT_FALSE(t.Has(a + "edts"));
  const Bytes amdhd = t[a + "mdia/mdhd"].Body(h);
  // The audio and text media headers carry the set's fixed time, not the creation time passed to
  // the builder.
  EXPECT_EQ(Be32(amdhd, 4), c.fixedTime);
  EXPECT_EQ(Be32(amdhd, 12), 48000u);
  // Each audio sample stands for 1024 units at 48000 per second, so 13 samples last 13312.
  EXPECT_EQ(Be32(amdhd, 16), A * 1024);
  const Bytes ahdlr = t[a + "mdia/hdlr"].Body(h);
  EXPECT_EQ(std::string(ahdlr.begin() + 8, ahdlr.end()), std::string("soun") + std::string(12, '\0') + "\x0d" "Ambarella AAC");
  EXPECT_EQ(t[a + "mdia/minf/smhd"].Body(h), Bytes(8, 0));
  ASSERT_EQ(t[a + "mdia/minf/stbl/stsd"].size, 102u);
  EXPECT_EQ(t[a + "mdia/minf/stbl/stsd"].Body(h, 16),
            FromHex("000000000000 0001 0000000000000000 0002 0010 fffe 0000 bb800000 "
                    "00000032 65736473 00000000 03808022 00000004 80801640 15002000 0001f400 0001f400 05808005 "
                    "11900000 00068080 0102"));
  EXPECT_EQ(t[a + "mdia/minf/stbl/stts"].Body(h), FromHex("00000000 00000001 0000000d 00000400"));
  EXPECT_EQ(t[a + "mdia/minf/stbl/stsz"].size, 20 + 4 * A);
  EXPECT_EQ(Be32(t[a + "mdia/minf/stbl/stco"].Body(h), 8), scan.audio[0].offset + H);

  // Text track.
  const std::string x = "moov/trak3/";
  const Bytes xtkhd = t[x + "tkhd"].Body(h);
  EXPECT_EQ(Be32(xtkhd, 12), 3u);
  EXPECT_EQ(Be32(xtkhd, 32), 0xffff0000u);  // layer -1
  const Bytes xhdlr = t[x + "mdia/hdlr"].Body(h);
  EXPECT_EQ(std::string(xhdlr.begin() + 8, xhdlr.end()), std::string("text") + std::string(12, '\0') + "\x0d" "Ambarella EXT");
  const Bytes xmdhd = t[x + "mdia/mdhd"].Body(h);
  EXPECT_EQ(Be32(xmdhd, 4), c.fixedTime);
  EXPECT_EQ(Be32(xmdhd, 12), c.timescale);
  // Each text sample lasts one second, that is, one whole timescale; the 'stts' check below
  // expects the same duration.
  EXPECT_EQ(Be32(xmdhd, 16), X * c.timescale);
  EXPECT_EQ(t[x + "mdia/minf/gmhd"].size, 76u);
  EXPECT_EQ(t[x + "mdia/minf/gmhd/gmin"].Body(h), FromHex("00000000 0040 8000 8000 8000 0000 0000"));
  EXPECT_EQ(t[x + "mdia/minf/gmhd/text"].Body(h),
            FromHex("01000000 00000000 00000000 00000000 01000000 00000000 00000000 00000000 00400000"));
  EXPECT_EQ(t[x + "mdia/minf/dinf/dref"].Body(h), FromHex("00000000 00000001 0000000c 616c6973 00000001"));
  ASSERT_EQ(t[x + "mdia/minf/stbl/stsd"].size, 81u);
  // Skipping only 8 bytes keeps the entry's size and type in the comparison. The size 0x41 is 65,
  // and 16 + 65 gives the 81 bytes of the box.
  EXPECT_EQ(t[x + "mdia/minf/stbl/stsd"].Body(h, 8),
            FromHex("00000041 74657874 00000000 00000001 00006000 00000001") + Bytes(35, 0) + FromHex("47656e657661"));
  EXPECT_EQ(Be32(t[x + "mdia/minf/stbl/stts"].Body(h), 12), c.timescale);
  EXPECT_EQ(t[x + "mdia/minf/stbl/stsz"].size, 20 + 4 * X);

  // The header region's 'free' box runs up to the 'mdat' header.
  EXPECT_EQ(t["free"].at + t["free"].size, H - 8);
  EXPECT_EQ(t["free"].Body(h), Bytes(t["free"].size - 8, 0));
}

INSTANTIATE_TEST_SUITE_P(Sets, RepairHeaderSet, testing::Values(kSetS, kSetT),
                         [](const auto& info) { return info.param.templateSet == 0 ? "S" : "T"; });

// Tracks are numbered by position, so without audio the text track moves up to second place and
// starts right where the video track ends.
TEST(RepairHeader, AbsentTracksTakeNoRoom) {
  const BoxTree noAudio(BuildRepairHeaderBytes(SmallScan(2, false, true), kTime));
  EXPECT_EQ(noAudio.order, (std::vector<std::string>{"ftyp", "moov", "moov/mvhd", "moov/udta", "moov/trak1",
                                                     "moov/trak2", "free", "mdat"}));
  EXPECT_EQ(noAudio["moov/trak2/mdia/hdlr"].size, 46u);
  EXPECT_EQ(noAudio["moov/trak2"].at, noAudio["moov/trak1"].at + noAudio["moov/trak1"].size);
  // Built again to read the handler type, which works because the same scan and time give the same
  // bytes. The type is 16 bytes into 'hdlr': 8 of box header, then 8 of body.
  const Bytes h = BuildRepairHeaderBytes(SmallScan(2, false, true), kTime);
  const auto hdlr = noAudio["moov/trak2/mdia/hdlr"];
  EXPECT_EQ(std::string(h.begin() + hdlr.at + 16, h.begin() + hdlr.at + 20), "text");

  const BoxTree videoOnly(BuildRepairHeaderBytes(SmallScan(0, false, false), kTime));
  EXPECT_FALSE(videoOnly.Has("moov/trak2"));
}

// Only the list lengths matter here; the offsets of the three lists overlap. The video 'stsz',
// 'stco' and 'ctts' and the audio 'stsz' alone take 60020 + 60016 + 120016 + 80020 = 320072 bytes,
// more than 256 KiB, and the region grows in steps of 64 KiB.
TEST(RepairHeader, LargestListsGrowTheHeaderRegion) {
  RepairScan scan;
  for (std::uint32_t i = 0; i < 15000; ++i) scan.video.push_back({i * 1000ull, 1000});
  for (std::uint32_t i = 0; i < 20000; ++i) scan.audio.push_back({i * 100ull, 100});
  for (std::uint32_t i = 0; i < 1000; ++i) scan.text.push_back({i * 10ull, 10});
  for (std::uint32_t i = 0; i < 1000; ++i) scan.sync.push_back(1 + 15 * i);
  scan.dataLength = 300ull * 1024 * 1024;
  scan.templateSet = 0;
  const Bytes h = BuildRepairHeaderBytes(scan, kTime);
  EXPECT_GT(h.size(), 256u * 1024);
  EXPECT_EQ(h.size() % (64 * 1024), 0u);
  const BoxTree t(h);
  EXPECT_EQ(t["moov/trak1/mdia/minf/stbl/stsz"].size, 20u + 4 * 15000);
  EXPECT_EQ(Be32(h, h.size() - 4), 0x6d646174u);  // "mdat"
  // 'moov' and a 'free' box fit; one step less would not hold them.
  const std::size_t moovEnd = t["moov"].at + t["moov"].size;
  EXPECT_EQ(t["free"].at, moovEnd);
  // The 16 bytes are the smallest 'free' box and the 'mdat' header, 8 each.
  EXPECT_GT(moovEnd + 16, h.size() - 64 * 1024);

  // The data length still fits in 32 bits, but header and data together do not. The builder must
  // then return no bytes at all.
  scan.dataLength = 0xffffffffull - 100;
  EXPECT_TRUE(BuildRepairHeaderBytes(scan, kTime).empty());
}

// 2082844800 is the number of seconds from 1904 to 1970, and 14400 is four hours. The second sum,
// 3850084800, fits in 32 bits only when unsigned.
TEST(RepairHeader, CreationTimeCountsFrom1904PlusTheOffset) {
  EXPECT_EQ(RepairCreationTime(0), 2082844800u + 14400u);
  EXPECT_EQ(RepairCreationTime(1767225600), static_cast<std::uint32_t>(1767225600ll + 14400 + 2082844800));
}

// Each case starts from a fresh usable scan, so only one thing is wrong at a time: no sync
// samples, then only 10 video samples, then too few sync samples. Exactly one per 100 is not
// enough.
TEST(RepairHeader, UsableScans) {
  RepairScan scan = SmallScan(2);
  EXPECT_TRUE(RepairScanUsable(scan));
  scan.sync.clear();
  EXPECT_FALSE(RepairScanUsable(scan));
  scan = SmallScan(2);
  scan.video.resize(10);
  EXPECT_FALSE(RepairScanUsable(scan));
  scan = SmallScan(2);
  scan.video.resize(200);  // 2 sync samples for 200 video samples is too few
  EXPECT_FALSE(RepairScanUsable(scan));
}

constexpr std::uint64_t kMiB = 1024 * 1024;

// The length of the media data, the header region expected for it, and the full size of the
// repaired file including filler.
struct SizeCase {
  std::uint64_t data;
  std::uint32_t headerSpace;
  std::uint64_t target;
};

// The filler is what remains of the target after header and data: for 90 MiB it is 100 MiB - 90
// MiB - 64 KiB. In the 100 MiB row the data alone would fit the target, but the header pushes it
// over, so the file goes on to 110 MiB. At 255 MiB the filler stays under 30 MiB and 280 MiB is
// kept.
TEST(RepairLayout, HeaderSpaceAndTargetSize) {
  for (const SizeCase& c : {
           SizeCase{90 * kMiB, 64 * 1024, 100 * kMiB},
           SizeCase{150 * kMiB, 160 * 1024, 160 * kMiB},   // 280 MiB would take over 30 MiB of filler
           SizeCase{255 * kMiB, 160 * 1024, 280 * kMiB},
           SizeCase{100 * kMiB, 64 * 1024, 110 * kMiB},    // past the 100 MiB target
           SizeCase{300 * kMiB, 256 * 1024, 310 * kMiB},
           SizeCase{430 * kMiB, 256 * 1024, 440 * kMiB},
           SizeCase{500 * kMiB, 256 * 1024, 510 * kMiB},
       }) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(HeaderSpaceFor(c.data), c.headerSpace);
    const RepairLayout layout = RepairLayoutFor(c.data, c.headerSpace);
    EXPECT_EQ(layout.targetSize, c.target);
    EXPECT_EQ(layout.fillerSize, c.target - c.data - c.headerSpace);
  }
  // Data that meets the target exactly still ends with a 100-byte box; 1 to 7
  // bytes of filler grow to the smallest box.
  EXPECT_EQ(RepairLayoutFor(100 * kMiB - 64 * 1024, 64 * 1024).fillerSize, 100u);
  EXPECT_EQ(RepairLayoutFor(100 * kMiB - 64 * 1024 - 3, 64 * 1024).fillerSize, 8u);
  // Data and header end 3 bytes short of 100 MiB, so the 8-byte box carries the file 5 bytes past
  // it. The target size is raised to match, and with a gap of exactly 8 bytes the box just fits.
  EXPECT_EQ(RepairLayoutFor(100 * kMiB - 64 * 1024 - 3, 64 * 1024).targetSize, 100 * kMiB + 5);
  EXPECT_EQ(RepairLayoutFor(100 * kMiB - 64 * 1024 - 8, 64 * 1024).fillerSize, 8u);
}

// The first argument is the free room, the second the size of the recording. Below 4 GiB the room
// must cover the recording plus 300 MiB, and the last case shows that exactly that much is enough.
TEST(RepairLayout, RoomOnTheDrive) {
  constexpr std::uint64_t GiB = 1024 * kMiB;
  EXPECT_FALSE(RepairHasRoom(22 * GiB / 10, 2 * GiB));  // 2 GiB + 300 MiB exceeds 2.2 GiB
  EXPECT_TRUE(RepairHasRoom(23 * GiB / 10, 2 * GiB));
  EXPECT_TRUE(RepairHasRoom(5 * GiB, 8 * GiB));         // 4 GiB or more: no size check
  EXPECT_TRUE(RepairHasRoom(2 * GiB + 300 * kMiB, 2 * GiB));
}

}  // namespace
