// Header templates of the camera's two header sets. Every box has the size
// the camera writes; only times, durations and the sample tables vary.
#include "recordings/repair/repair_header.h"

#include <cstring>
#include <string_view>

namespace {

// A header that outgrows its first size grows in steps of this many bytes.
constexpr std::uint32_t kHeaderStep = 64 * 1024;
constexpr std::uint32_t kMovieHeaderEnd = 532;  // ftyp 32 + moov header 8 + mvhd 108 + udta 384
constexpr std::uint32_t kAudioTimescale = 48000;
constexpr std::uint32_t kAudioFrameSamples = 1024;
// 1.0 as a 16.16 fixed-point number.
constexpr std::uint32_t kFixedPoint1 = 0x00010000;
constexpr std::uint32_t kVideoWidth = 1920;
constexpr std::uint32_t kVideoHeight = 1080;

// Holds what differs between the two header sets; the writers below share the rest. Both tables
// are filled by position, so a field added or moved here must be added or moved in both.
struct HeaderSet {
  std::uint32_t timescale;
  std::uint32_t frameDelta;        // one video frame in timescale units
  std::string_view vorkText;       // 'VORK' marks the camera's files
  // Makes up for the length of vorkText so that 'udta' takes 384 bytes in both sets: 8 + 14 + 128
  // + 234, and 8 + 19 + 128 + 229.
  std::uint32_t udtaFreeSize;
  std::uint32_t trackFlags;
  std::uint32_t editMediaTime;     // the two leading B pictures of set S
  std::uint32_t fixedMediaTime;    // creation time of the audio and text media
  bool compositionOffsets;         // 'ctts'
  bool colourBoxes;                // 'colr' + 'gama'
  bool dependencyTypes;            // 'sdtp'
  std::string_view sequenceParams; // hex, written as printed plus 3 zero bytes
  std::uint8_t ambaBytes12[4];
  std::uint8_t ambaBytes20[8];
};

// Runs at the same frame rate as the other set: 180000 / 6006 and 30000 / 1001 are both about
// 29.97 frames per second.
const HeaderSet kSetB = {
    180000, 6006, "Pelvar", 234, 7, 24024, 0xcf84de2c, true, false, false,
    "274d00289a6603c0113f2e02d900000303e90000ea60e86000b71c0002dc6dbbcb8d0c0016e380005b8db77970f844228b",
    {0x01, 0x03, 0x0f, 0x00},
    {0x00, 0x00, 0x17, 0x76, 0x00, 0x02, 0xbf, 0x20}};
const HeaderSet kSetPlain = {
    30000, 1001, "PELVAR_0.00", 229, 3, 0, 0xcee9467e, false, true, true,
    "274d00289a6403c0113f2e03ec800001f4800075307430005b8e00016e365de5c686000b71c0002dc6cbbcb850",
    {0x01, 0x01, 0x08, 0x00},
    {0x00, 0x00, 0x03, 0xe9, 0x00, 0x00, 0x75, 0x30}};

// The first 40 bytes of 'AMBA' (set S; set T differs in bytes 12-15 and 20-27).
constexpr std::string_view kAmbaStart =
    "00000080 414d4241 00100009 01030f00 00000004 00001776 0002bf20 00b71b00 00b71b00 00000001";
constexpr std::string_view kPictureParams = "28ee3c80";
// Holds a whole box including its size and type, so it is written without Open and Close. A change
// of its length must also change the size at its start.
constexpr std::string_view kAudioEsds =
    "00000032 65736473 00000000 03808022 00000004 80801640 15002000 0001f400 0001f400 05808005 "
    "11900000 00068080 0102";
constexpr std::string_view kTextEntryStart = "00000041 74657874 00000000 00000001 00006000 00000001";

// Big-endian writer with boxes whose sizes are filled in when they close.
class BoxWriter {
 public:
  // Keeps only the low byte, which lets U16 and U32 pass shifted values without masking:
  // U16(0x1234) appends 12 and then 34.
  void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) { U8(v >> 8); U8(v); }
  void U32(std::uint32_t v) { U16(v >> 16); U16(v); }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  void Text(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  // Hexadecimal digit pairs; spaces between groups are skipped.
  void Hex(std::string_view hex) {
    // Holds the first digit of a pair, or -1 between pairs. For "2a" the digits 2 and 10 give 2 <<
    // 4 | 10, which is 42; an unpaired last digit would be dropped.
    int high = -1;
    for (char c : hex) {
      if (c == ' ') continue;
      const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      if (high < 0) {
        high = digit;
      } else {
        U8(static_cast<std::uint32_t>(high << 4 | digit));
        high = -1;
      }
    }
  }
  // Writes a zero size and the type, and gives the box's start for Close. The start is an index,
  // not a pointer, because the vector may move its bytes as it grows. The type must have exactly
  // four characters.
  std::size_t Open(std::string_view type) {
    const std::size_t at = bytes.size();
    U32(0);
    Text(type);
    return at;
  }
  // The flags fill the low 24 bits; the top byte of the same word is the version.
  std::size_t OpenFull(std::string_view type, std::uint32_t flags = 0) {
    const std::size_t at = Open(type);
    U32(flags);  // version 0
    return at;
  }
  // The size counts the box's own header and everything appended since Open, so inner boxes must
  // be closed before anything is added behind them. A box opened at 40 and closed at 148 gets size
  // 108.
  void Close(std::size_t at) { Patch32(at, static_cast<std::uint32_t>(bytes.size() - at)); }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  // The identity matrix. Its last element is 1.0 in 2.30 fixed point, unlike the two 16.16 ones
  // before it.
  void Matrix() {
    for (std::uint32_t v : {kFixedPoint1, 0u, 0u, 0u, kFixedPoint1, 0u, 0u, 0u, 0x40000000u}) U32(v);
  }
  std::vector<std::uint8_t> bytes;
};

struct TrackFields {
  std::uint32_t id;
  std::uint16_t layer;
  std::uint16_t alternateGroup;
  std::uint16_t volume;
  bool picture;
};

// The duration here counts in the movie's timescale, not the track's own. 'mvhd' uses the set's
// timescale, the same as the video track, so callers pass the video's length for every track.
void TrackHeader(BoxWriter& w, const HeaderSet& set, const TrackFields& track, std::uint32_t time,
                 std::uint32_t duration) {
  const auto box = w.OpenFull("tkhd", set.trackFlags);
  w.U32(time);
  w.U32(time);
  w.U32(track.id);
  w.U32(0);
  w.U32(duration);
  w.Zeros(8);
  w.U16(track.layer);
  w.U16(track.alternateGroup);
  w.U16(track.volume);
  w.U16(0);
  w.Matrix();
  // Width and height are 16.16 fixed point: 1920 becomes 0x07800000. Tracks without a picture have
  // zero.
  w.U32(track.picture ? kVideoWidth << 16 : 0);
  w.U32(track.picture ? kVideoHeight << 16 : 0);
  w.Close(box);
}

// Unlike in the track header, the duration is in units of the timescale written beside it.
void MediaHeader(BoxWriter& w, std::uint32_t time, std::uint32_t timescale, std::uint32_t duration) {
  const auto box = w.OpenFull("mdhd");
  w.U32(time);
  w.U32(time);
  w.U32(timescale);
  w.U32(duration);
  w.U16(0);  // language
  w.U16(0);  // quality
  w.Close(box);
}

void Handler(BoxWriter& w, std::string_view type, std::string_view name) {
  const auto box = w.OpenFull("hdlr");
  w.U32(0);
  w.Text(type);
  w.Zeros(12);
  // The name is stored with a leading length byte and no terminator, so it may not exceed 255
  // characters.
  w.U8(static_cast<std::uint32_t>(name.size()));
  w.Text(name);
  w.Close(box);
}

void DataReference(BoxWriter& w, std::string_view entryType) {
  const auto dinf = w.Open("dinf");
  const auto dref = w.OpenFull("dref");
  w.U32(1);
  // The entry has no body: its flag replaces a location, so it is closed at once with 12 bytes.
  const auto entry = w.OpenFull(entryType, 1);  // flag 1: the data is in this file
  w.Close(entry);
  w.Close(dref);
  w.Close(dinf);
}

// One run covers the whole track, which works because all samples of a track last equally long.
void OneEntryTimes(BoxWriter& w, std::uint32_t count, std::uint32_t delta) {
  const auto box = w.OpenFull("stts");
  w.U32(1);
  w.U32(count);
  w.U32(delta);
  w.Close(box);
}

// The single entry holds for every chunk from the first on. It ties in with SizesAndOffsets, which
// writes one chunk offset per sample; grouping samples into chunks would mean changing both.
void OneSamplePerChunk(BoxWriter& w) {
  const auto box = w.OpenFull("stsc");
  w.U32(1);
  w.U32(1);  // first chunk
  w.U32(1);  // samples per chunk
  w.U32(1);  // description index
  w.Close(box);
}

void SizesAndOffsets(BoxWriter& w, const std::vector<RepairSample>& samples, std::uint32_t headerSpace) {
  const auto stsz = w.OpenFull("stsz");
  // Zero says that the samples have no common size, so a table with one size each follows.
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(samples.size()));
  for (const auto& s : samples) w.U32(s.size);
  w.Close(stsz);
  const auto stco = w.OpenFull("stco");
  w.U32(static_cast<std::uint32_t>(samples.size()));
  // Scan offsets count from the start of the damaged data, which comes to lie behind the header.
  // With 65536 bytes of header, a sample at 4096 is found at 69632.
  for (const auto& s : samples) w.U32(static_cast<std::uint32_t>(s.offset + headerSpace));
  w.Close(stco);
}

void VideoTrack(BoxWriter& w, const HeaderSet& set, const RepairScan& scan, std::uint32_t time,
                std::uint32_t headerSpace) {
  const auto count = static_cast<std::uint32_t>(scan.video.size());
  // 300 frames of 1001 units make 300300, which is 10.01 seconds at a timescale of 30000.
  const std::uint32_t duration = count * set.frameDelta;
  const auto trak = w.Open("trak");
  TrackHeader(w, set, {1, 0, 0, 0, true}, time, duration);
  const auto edts = w.Open("edts");
  const auto elst = w.OpenFull("elst");
  // One edit plays the whole track at normal rate, starting at editMediaTime on the media's own
  // time line.
  w.U32(1);
  w.U32(duration);
  w.U32(set.editMediaTime);
  w.U32(kFixedPoint1);
  w.Close(elst);
  w.Close(edts);
  const auto mdia = w.Open("mdia");
  MediaHeader(w, time, set.timescale, duration);
  Handler(w, "vide", "Ambarella AVC");
  const auto minf = w.Open("minf");
  const auto vmhd = w.OpenFull("vmhd", 1);
  w.Zeros(8);
  w.Close(vmhd);
  DataReference(w, "url ");
  const auto stbl = w.Open("stbl");

  const auto stsd = w.OpenFull("stsd");
  w.U32(1);
  const auto avc1 = w.Open("avc1");
  w.Zeros(6);
  w.U16(1);  // data reference index
  w.Zeros(16);
  w.U16(kVideoWidth);
  w.U16(kVideoHeight);
  w.U32(0x00480000);  // 72 dpi
  w.U32(0x00480000);
  w.U32(0);
  w.U16(1);  // frame count
  constexpr std::string_view compressor = "Ambarella AVC encoder";
  w.U8(compressor.size());
  w.Text(compressor);
  // The compressor name fills a fixed field of 32 bytes: the length byte, 21 characters and 10
  // zeros.
  w.Zeros(31 - compressor.size());
  w.U16(0x0018);
  w.U16(0xffff);
  if (set.colourBoxes) {
    const auto colr = w.Open("colr");
    w.Text("aclc");
    w.U16(1);
    w.U16(1);
    w.U16(1);
    w.Close(colr);
    const auto gama = w.Open("gama");
    w.U32(0x00023333);
    w.Close(gama);
  }
  // The parameter set's counted length covers three zero bytes after it, as
  // the camera writes it; decoders skip the trailing zeros.
  const auto avcC = w.Open("avcC");
  w.Hex("014d0028ffe1");
  // Two hex digits make a byte, so the text may hold no spaces here although Hex would skip them.
  // The plain set's 90 digits give 45 bytes, and 48 are counted with the zeros.
  const std::size_t spsLength = set.sequenceParams.size() / 2 + 3;
  w.U16(static_cast<std::uint32_t>(spsLength));
  w.Hex(set.sequenceParams);
  w.Zeros(3);
  w.U8(1);
  w.U16(static_cast<std::uint32_t>(kPictureParams.size() / 2));
  w.Hex(kPictureParams);
  w.Close(avcC);
  w.Close(avc1);
  w.Close(stsd);

  OneEntryTimes(w, count, set.frameDelta);
  if (set.compositionOffsets) {
    // Each I picture is shown after the two B pictures that follow it.
    const auto ctts = w.OpenFull("ctts");
    w.U32(count);
    // One entry per picture. With a delta of 6006, pictures 0, 1 and 2 are decoded at 0, 6006 and
    // 12012; the offset of 18018 on the first makes the display times 18018, 6006 and 12012.
    for (std::uint32_t i = 0; i < count; ++i) {
      w.U32(1);
      w.U32(i % 3 == 0 ? 3 * set.frameDelta : 0);
    }
    w.Close(ctts);
  }
  OneSamplePerChunk(w);
  SizesAndOffsets(w, scan.video, headerSpace);
  const auto stss = w.OpenFull("stss");
  w.U32(static_cast<std::uint32_t>(scan.sync.size()));
  // 'stss' numbers samples from 1, and the values are written unchanged, so scan.sync must count
  // the same way.
  for (std::uint32_t number : scan.sync) w.U32(number);
  w.Close(stss);
  if (set.dependencyTypes) {
    const auto sdtp = w.OpenFull("sdtp");
    // One byte per sample; zero leaves its dependencies unknown.
    w.Zeros(count);
    w.Close(sdtp);
  }
  w.Close(stbl);
  w.Close(minf);
  w.Close(mdia);
  w.Close(trak);
}

void AudioTrack(BoxWriter& w, const HeaderSet& set, const RepairScan& scan, std::uint32_t time,
                std::uint32_t headerSpace) {
  const auto count = static_cast<std::uint32_t>(scan.audio.size());
  const auto trak = w.Open("trak");
  // The track header gets the video's length in movie units, while the media header below counts
  // the audio's own: 469 frames of 1024 samples are 480256 units, about 10.005 seconds at 48000.
  TrackHeader(w, set, {2, 0, 1, 0x0100, false}, time,
              static_cast<std::uint32_t>(scan.video.size()) * set.frameDelta);
  const auto mdia = w.Open("mdia");
  MediaHeader(w, set.fixedMediaTime, kAudioTimescale, count * kAudioFrameSamples);
  Handler(w, "soun", "Ambarella AAC");
  const auto minf = w.Open("minf");
  const auto smhd = w.OpenFull("smhd");
  w.U32(0);
  w.Close(smhd);
  DataReference(w, "url ");
  const auto stbl = w.Open("stbl");
  const auto stsd = w.OpenFull("stsd");
  w.U32(1);
  const auto mp4a = w.Open("mp4a");
  w.Zeros(6);
  w.U16(1);  // data reference index
  w.Zeros(8);
  w.U16(2);       // channels
  w.U16(16);      // sample size
  w.U16(0xfffe);  // compression id -2
  w.U16(0);       // packet size
  // The sample rate is a 16.16 number; 48000 still fits the upper 16 bits.
  w.U32(kAudioTimescale << 16);
  // AAC low complexity, 48000 Hz, 2 channels, 128000 bit/s.
  w.Hex(kAudioEsds);
  w.Close(mp4a);
  w.Close(stsd);
  OneEntryTimes(w, count, kAudioFrameSamples);
  OneSamplePerChunk(w);
  SizesAndOffsets(w, scan.audio, headerSpace);
  w.Close(stbl);
  w.Close(minf);
  w.Close(mdia);
  w.Close(trak);
}

void TextTrack(BoxWriter& w, const HeaderSet& set, const RepairScan& scan, std::uint32_t time,
               std::uint32_t headerSpace) {
  const auto count = static_cast<std::uint32_t>(scan.text.size());
  const auto trak = w.Open("trak");
  // Layer 0xffff is -1 as a signed value, which places the text in front of the video on layer 0.
  TrackHeader(w, set, {3, 0xffff, 0, 0, false}, time,
              static_cast<std::uint32_t>(scan.video.size()) * set.frameDelta);
  const auto mdia = w.Open("mdia");
  // One GPS sentence per second.
  MediaHeader(w, set.fixedMediaTime, set.timescale, count * set.timescale);
  Handler(w, "text", "Ambarella EXT");
  const auto minf = w.Open("minf");
  // A text track has neither a video nor a sound media header; this general one takes their place.
  const auto gmhd = w.Open("gmhd");
  const auto gmin = w.OpenFull("gmin");
  w.U16(0x0040);
  w.U16(0x8000);
  w.U16(0x8000);
  w.U16(0x8000);
  w.U16(0);
  w.U16(0);
  w.Close(gmin);
  const auto text = w.Open("text");
  for (std::uint32_t v : {0x01000000u, 0u, 0u, 0u, 0x01000000u, 0u, 0u, 0u, 0x00400000u}) w.U32(v);
  w.Close(text);
  w.Close(gmhd);
  DataReference(w, "alis");
  const auto stbl = w.Open("stbl");
  const auto stsd = w.OpenFull("stsd");
  w.U32(1);
  w.Hex(kTextEntryStart);
  // The 24 bytes above, 35 zeros and the 6 letters of the font name make up the 65 bytes that the
  // entry states as its size.
  w.Zeros(35);
  w.Text("Geneva");
  w.Close(stsd);
  // Each sentence lasts one timescale, thus one second, which agrees with the duration in the
  // media header.
  OneEntryTimes(w, count, set.timescale);
  OneSamplePerChunk(w);
  SizesAndOffsets(w, scan.text, headerSpace);
  w.Close(stbl);
  w.Close(minf);
  w.Close(mdia);
  w.Close(trak);
}

}  // namespace

std::vector<std::uint8_t> RepairFileTypeBox() {
  BoxWriter w;
  const auto ftyp = w.Open("ftyp");
  w.Text("avc1");
  w.U32(0);
  w.Text("avc1");
  w.Text("isom");
  w.Zeros(8);
  w.Close(ftyp);
  return w.bytes;
}

namespace {

// Everything from 'ftyp' to the end of the last 'trak'.
std::vector<std::uint8_t> MovieBoxes(const HeaderSet& set, const RepairScan& scan, std::uint32_t time,
                                     std::uint32_t headerSpace) {
  const auto count = static_cast<std::uint32_t>(scan.video.size());
  const std::uint32_t duration = count * set.frameDelta;
  BoxWriter w;
  w.bytes = RepairFileTypeBox();

  const auto moov = w.Open("moov");
  const auto mvhd = w.OpenFull("mvhd");
  w.U32(time);
  w.U32(time);
  w.U32(set.timescale);
  w.U32(duration);
  w.U32(kFixedPoint1);  // rate
  w.U16(0x0100);        // volume
  w.Zeros(10);
  w.Matrix();
  w.Zeros(24);
  w.U32(4);  // next track id
  w.Close(mvhd);

  const auto udta = w.Open("udta");
  const auto vork = w.Open("VORK");
  w.Text(set.vorkText);
  w.Close(vork);
  const std::size_t amba = w.bytes.size();
  w.Hex(kAmbaStart);
  w.Zeros(128 - 40);
  std::memcpy(&w.bytes[amba + 12], set.ambaBytes12, 4);
  std::memcpy(&w.bytes[amba + 20], set.ambaBytes20, 8);
  w.bytes[amba + 58] = 0x01;
  w.bytes[amba + 126] = 0x01;
  w.bytes[amba + 127] = 0x05;
  const auto free = w.Open("free");
  w.Text("repair");
  w.Zeros(set.udtaFreeSize - 8 - 6);
  w.Close(free);
  w.Close(udta);

  VideoTrack(w, set, scan, time, headerSpace);
  if (!scan.audio.empty()) AudioTrack(w, set, scan, time, headerSpace);
  if (!scan.text.empty()) TextTrack(w, set, scan, time, headerSpace);
  w.Close(moov);
  return std::move(w.bytes);
}

}  // namespace

// Gives only a first size, which BuildRepairHeaderBytes raises when the tables need more. The
// limits are exclusive: exactly 100 MiB of data still gets 64 KiB, and 150 MiB gets 160 KiB.
std::uint32_t HeaderSpaceFor(std::uint64_t dataLength) {
  if (dataLength > 0x11800000) return 256 * 1024;  // above 280 MiB
  if (dataLength > 0x6400000) return 160 * 1024;   // above 100 MiB
  return 64 * 1024;
}

std::uint32_t RepairCreationTime(std::time_t now) {
  // MP4 times count seconds from 1904, Unix times from 1970. The sum is formed in 64 bits because
  // it exceeds a signed 32-bit value.
  constexpr std::int64_t kSeconds1904To1970 = 2082844800;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(now) + kRepairTimeOffset + kSeconds1904To1970);
}

bool RepairScanUsable(const RepairScan& scan) {
  // Asks for more than one key frame per hundred samples: 1000 samples need 11, as 10 * 100 is not
  // above 1000.
  return scan.video.size() > 10 && !scan.sync.empty() && scan.sync.size() * 100 > scan.video.size();
}

// Lays out the movie boxes, a 'free' box as padding and the 'mdat' header in the last eight bytes,
// so that the data can follow directly. The result is exactly headerSpace bytes long, or empty
// when 32 bits cannot address the data.
std::vector<std::uint8_t> BuildRepairHeaderBytes(const RepairScan& scan, std::uint32_t creationTime) {
  const HeaderSet& set = scan.templateSet == kRepairSetB ? kSetB : kSetPlain;
  // Room is needed for the movie boxes and two eight-byte headers. A movie of 70000 bytes does not
  // fit the first 65536, so the space becomes 131072.
  std::uint32_t headerSpace = HeaderSpaceFor(scan.dataLength);
  // The table sizes do not depend on H, so one pass finds the size needed.
  const std::size_t movieSize = MovieBoxes(set, scan, creationTime, 0).size();
  while (movieSize + 8 > headerSpace - 8) headerSpace += kHeaderStep;
  // Offsets in 'stco' and the 'mdat' size are 32-bit.
  if (scan.dataLength + headerSpace > 0xffffffffull) return {};

  BoxWriter w;
  // Written a second time because the offsets now include the final header space; their width is
  // fixed, so the length stays as measured.
  w.bytes = MovieBoxes(set, scan, creationTime, headerSpace);
  w.bytes.reserve(headerSpace);
  const auto free = w.Open("free");
  // The size already includes the header of 'free', and eight bytes stay for 'mdat'. With 60000
  // movie bytes in 65536, 5520 zeros bring the total to 65528.
  w.Zeros(headerSpace - 8 - w.bytes.size());
  w.Close(free);
  // The size counts the box's own header. It is written directly because the data is not in this
  // buffer for Close to measure.
  w.U32(static_cast<std::uint32_t>(scan.dataLength + 8));
  w.Text("mdat");
  return std::move(w.bytes);
}
