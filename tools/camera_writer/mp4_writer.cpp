/*
 * Serialises the boxes in front of the media data into one byte array. Boxes is the growing
 * buffer: Build opens and closes nested boxes on it, and the small helpers add the parts that
 * several tracks share. The tables come from the layout, whose sample offsets are relative to the
 * media data, so Build takes the position where that data starts. BuildMp4Header runs Build twice
 * to find this position.
 */
#include "mp4_writer.h"

#include <vector>

namespace {

// Video timescale and frame duration: 30000/1001 frames per second.
constexpr std::uint32_t kTimescale = 30000, kFrameTicks = 1001;
constexpr std::uint32_t kAudioRate = 48000, kAudioFrameTicks = 1024;

class Boxes {
 public:
  // Remembers where the box starts and leaves four bytes for its size, which is known only in End.
  // The position is kept as an index because the buffer can move as it grows.
  void Begin(const char* type) {
    open.push_back(out.size());
    U32(0);
    out.append(type, 4);
  }
  void End() {
    const int at = open.back();
    open.pop_back();
    // The size covers the size field and the type too, so an empty box has size 8. Boxes close in
    // reverse order of opening, and each Begin or FullBox needs its own End.
    const std::uint32_t size = out.size() - at;
    for (int i = 0; i < 4; ++i) out[at + i] = char(size >> (24 - 8 * i));
  }
  void U8(std::uint32_t v) { out.append(char(v)); }
  void U16(std::uint32_t v) { U8(v >> 8); U8(v); }
  void U32(std::uint32_t v) { U16(v >> 16); U16(v); }
  void Zeros(int n) { out.append(QByteArray(n, 0)); }
  void Bytes(const QByteArray& b) { out.append(b); }
  void Text(const char* s) { out.append(s); }
  void Hex(const char* hex) { out.append(QByteArray::fromHex(hex)); }
  // The version is the top byte and the flags are the lower 24 bits. The box stays open for the
  // caller to fill and End.
  void FullBox(const char* type, std::uint32_t versionFlags) { Begin(type); U32(versionFlags); }
  void Matrix() {
    // Identity matrix: 0x10000 is 1.0 in 16.16 fixed point, and 0x40000000 is 1.0 in the 2.30
    // format of the last column.
    const std::uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (auto v : m) U32(v);
  }
  QByteArray out;

 private:
  std::vector<int> open;
};

void TrackHeader(Boxes& b, std::uint32_t time, int id, std::uint32_t duration, int layer, int group,
                 int volume, bool video) {
  // Flags 3 mark the track as enabled and used in the movie. The duration below counts in the
  // movie's timescale of 30000, not in the track's own.
  b.FullBox("tkhd", 3);
  b.U32(time); b.U32(time);
  b.U32(id); b.U32(0); b.U32(duration);
  b.Zeros(8);
  b.U16(layer); b.U16(group); b.U16(volume); b.U16(0);
  b.Matrix();
  b.U32(video ? 1920u << 16 : 0); b.U32(video ? 1080u << 16 : 0);
  b.End();
}

void MediaHeader(Boxes& b, std::uint32_t time, std::uint32_t timescale, std::uint32_t duration) {
  b.FullBox("mdhd", 0);
  b.U32(time); b.U32(time); b.U32(timescale); b.U32(duration);
  b.U16(0); b.U16(0);
  b.End();
}

void Handler(Boxes& b, const char* type, const char* name) {
  b.FullBox("hdlr", 0);
  b.U32(0); b.Text(type); b.Zeros(12);
  // The name is written with a leading length byte and no terminating zero.
  b.U8(qstrlen(name)); b.Text(name);
  b.End();
}

void DataInfo(Boxes& b, const char* entry) {
  b.Begin("dinf");
  b.FullBox("dref", 0); b.U32(1);
  // Flag 1 says that the media data is in this same file, so the entry holds no location.
  b.FullBox(entry, 1); b.End();
  b.End();
  b.End();
}

// One sample per chunk, as the camera writes: sample sizes and chunk offsets
// from the layout, shifted by where the media data begins in the file.
void SampleTables(Boxes& b, const std::vector<CameraLayout::Sample>& s, std::uint32_t dataStart,
                  std::uint32_t delta) {
  b.FullBox("stts", 0); b.U32(1); b.U32(s.size()); b.U32(delta); b.End();
  // A single entry is enough: from chunk 1 onwards, one sample per chunk, using sample description
  // 1.
  b.FullBox("stsc", 0); b.U32(1); b.U32(1); b.U32(1); b.U32(1); b.End();
  // The first 0 means that there is no common sample size, so a size for each sample follows.
  b.FullBox("stsz", 0); b.U32(0); b.U32(s.size());
  for (const auto& x : s) b.U32(x.size);
  b.End();
  b.FullBox("stco", 0); b.U32(s.size());
  for (const auto& x : s) b.U32(x.offset + dataStart);
  b.End();
}

QByteArray Build(const CameraLayout& l, const Mp4Options& o, std::uint32_t dataStart) {
  const std::uint32_t t = o.creationTime;
  // In ticks: 150 pictures give 150150, which is 5.005 s.
  const std::uint32_t videoDuration = l.video.size() * kFrameTicks;
  Boxes b;
  b.Begin("ftyp"); b.Text("avc1"); b.U32(0); b.Text("avc1"); b.Text("isom"); b.Zeros(8); b.End();
  b.Begin("moov");
  b.FullBox("mvhd", 0);
  b.U32(t); b.U32(t); b.U32(kTimescale); b.U32(videoDuration);
  b.U32(0x10000); b.U16(0x100); b.Zeros(10); b.Matrix(); b.Zeros(24); b.U32(4);
  b.End();

  b.Begin("udta");
  b.Begin("VORK"); b.Bytes(o.vork.toLatin1()); b.End();
  // The camera's 'AMBA' box: frame duration 1001 at timescale 30000.
  b.Begin("AMBA");
  b.Hex("00100009010108000000000400000" "3e900007530" "00b71b0000b71b0000000001");
  // Positions count from the start of the box with its 8-byte header. The 32 bytes above end at
  // 40, the zeros run up to 58 and then up to 126, and the box comes to 128 bytes.
  b.Zeros(58 - 40); b.U8(1); b.Zeros(126 - 59); b.U8(1); b.U8(5);
  b.End();
  b.Begin("free"); b.Text("roavix"); b.Zeros(223); b.End();
  b.End();

  // Video track.
  b.Begin("trak");
  TrackHeader(b, t, 1, videoDuration, 0, 0, 0, true);
  if (o.bPictures) {
    b.Begin("edts");
    // The media time skips the shift that was added to keep the 'ctts' offsets from going
    // negative, so the first displayed picture appears at time 0.
    b.FullBox("elst", 0); b.U32(1); b.U32(videoDuration); b.U32(l.ctsShiftFrames * kFrameTicks); b.U32(0x10000);
    b.End();
    b.End();
  }
  b.Begin("mdia");
  MediaHeader(b, t, kTimescale, videoDuration);
  Handler(b, "vide", "Ambarella AVC");
  b.Begin("minf");
  b.FullBox("vmhd", 1); b.Zeros(8); b.End();
  DataInfo(b, "url ");
  b.Begin("stbl");
  b.FullBox("stsd", 0); b.U32(1);
  b.Begin("avc1");
  b.Zeros(6); b.U16(1); b.Zeros(16); b.U16(1920); b.U16(1080); b.U32(0x480000); b.U32(0x480000);
  b.U32(0); b.U16(1);
  {
    QByteArray name(32, 0);
    const QByteArray text = "Ambarella AVC encoder";
    name[0] = char(text.size());
    // Replaces as many zeros as the text has characters, which keeps the field at its fixed 32
    // bytes.
    name.replace(1, text.size(), text);
    b.Bytes(name);
  }
  b.U16(0x18); b.U16(0xffff);
  b.Begin("avcC");
  // Profile, compatibility and level are copied from SPS bytes 1 to 3, so the SPS must begin with
  // its NAL header byte, not a start code. 0xff announces 4-byte NAL lengths, 0xe1 one SPS.
  b.U8(1); b.U8(uchar(o.sps[1])); b.U8(uchar(o.sps[2])); b.U8(uchar(o.sps[3])); b.U8(0xff); b.U8(0xe1);
  b.U16(o.sps.size()); b.Bytes(o.sps); b.U8(1); b.U16(o.pps.size()); b.Bytes(o.pps);
  b.End();
  b.End();
  b.End();
  SampleTables(b, l.video, dataStart, kFrameTicks);
  if (o.bPictures) {
    b.FullBox("ctts", 0); b.U32(l.video.size());
    for (int c : l.videoCtsFrames) { b.U32(1); b.U32(c * kFrameTicks); }
    b.End();
  }
  b.FullBox("stss", 0);
  int keys = 0;
  for (bool k : l.videoKey) keys += k;
  b.U32(keys);
  for (std::size_t i = 0; i < l.videoKey.size(); ++i)
    if (l.videoKey[i]) b.U32(i + 1);
  b.End();
  b.End();  // stbl
  b.End();  // minf
  b.End();  // mdia
  b.End();  // trak

  if (!l.audio.empty()) {
    const std::uint32_t duration = l.audio.size() * kAudioFrameTicks;
    b.Begin("trak");
    // Converts audio ticks to the movie's timescale. The product needs 64 bits, since it passes
    // the 32-bit range after about 3 seconds of audio.
    TrackHeader(b, t, 2, std::uint64_t(duration) * kTimescale / kAudioRate, 0, 1, 0x100, false);
    b.Begin("mdia");
    MediaHeader(b, t, kAudioRate, duration);
    Handler(b, "soun", "Ambarella AAC");
    b.Begin("minf");
    b.FullBox("smhd", 0); b.U32(0); b.End();
    DataInfo(b, "url ");
    b.Begin("stbl");
    b.FullBox("stsd", 0); b.U32(1);
    b.Begin("mp4a");
    b.Zeros(6); b.U16(1); b.Zeros(8); b.U16(2); b.U16(16); b.U16(0xfffe); b.U16(0); b.U32(0xbb800000);
    b.FullBox("esds", 0);
    const int asc = o.audioConfig.size();
    // Each 0x80 is a length byte that only says another follows. The length is 3 bytes of its own,
    // 4 + 13 + 4 + asc for the decoder part and 5 for the last descriptor: 29 + asc.
    b.U8(0x03); b.U8(0x80); b.U8(0x80); b.U8(29 + asc);
    b.U16(0); b.U8(0);
    b.U8(0x04); b.U8(0x80); b.U8(0x80); b.U8(13 + 4 + asc);
    b.U8(0x40); b.U8(0x15); b.U8(0); b.U16(0x2000); b.U32(128000); b.U32(128000);
    b.U8(0x05); b.U8(0x80); b.U8(0x80); b.U8(asc); b.Bytes(o.audioConfig);
    b.U8(0x06); b.U8(0x80); b.U8(0x80); b.U8(1); b.U8(2);
    b.End();
    b.End();
    b.End();
    SampleTables(b, l.audio, dataStart, kAudioFrameTicks);
    b.End();
    b.End();
    b.End();
    b.End();
  }

  if (!l.text.empty()) {
    b.Begin("trak");
    // Each text sample lasts one second, so the count times the timescale is the duration.
    TrackHeader(b, t, 3, l.text.size() * kTimescale, 0xffff, 0, 0, false);
    b.Begin("mdia");
    MediaHeader(b, t, kTimescale, l.text.size() * kTimescale);
    Handler(b, "text", "Ambarella EXT");
    b.Begin("minf");
    b.Begin("gmhd");
    b.FullBox("gmin", 0); b.U16(0x40); b.U16(0x8000); b.U16(0x8000); b.U16(0x8000); b.U16(0); b.U16(0); b.End();
    b.Begin("text");
    b.Hex("010000000000000000000000000000000100000000000000000000000000000000400000");
    b.End();
    b.End();
    DataInfo(b, "alis");
    b.Begin("stbl");
    b.FullBox("stsd", 0); b.U32(1);
    // This entry is written raw, without Begin, so the End below closes 'stsd'.
    b.Hex("0000004174657874000000000000000100006000" "00000001");
    b.Zeros(35); b.Text("Geneva");
    b.End();
    SampleTables(b, l.text, dataStart, kTimescale);
    b.End();
    b.End();
    b.End();
    b.End();
  }
  b.End();  // moov
  // 'mdat' header; the media data follows it.
  b.U32(l.data.size() + 8);
  b.Text("mdat");
  return b.out;
}

}  // namespace

QByteArray BuildMp4Header(const CameraLayout& layout, const Mp4Options& options) {
  // The offsets depend on the header's own size, which does not depend on
  // them: build once to measure, then again with the real start.
  const QByteArray probe = Build(layout, options, 0);
  return Build(layout, options, probe.size());
}
