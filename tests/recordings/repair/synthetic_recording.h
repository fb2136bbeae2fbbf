#pragma once
// Small unfinished recordings in the camera's byte layout, made in memory:
// the sample starts the repair scan recognises, with payload bytes that match
// none of them. Each sample is also noted as the scan should list it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "recordings/repair/repair_progress.h"
#include "recordings/repair/repair_scan.h"

inline void PrintTo(const RepairSample& s, std::ostream* os) { *os << "(" << s.offset << ", " << s.size << ")"; }

class SyntheticRecording {
 public:
  static constexpr std::uint8_t kPayload = 0x55;

  // A key frame: SEI up to byte 54, the slice length there.
  SyntheticRecording& Key(std::uint32_t slice = 2000) {
    Video(0x10, 54, slice);
    nonKey = 0;
    return *this;
  }
  // A non-key picture (0x30, or 0x50 for one that may use B pictures) whose
  // counter byte is right unless given.
  SyntheticRecording& Picture(std::uint8_t type = 0x30, std::uint32_t slice = 600, int counter = -1) {
    nonKey += 2;
    Video(type, 24, slice, counter < 0 ? nonKey : counter);
    return *this;
  }
  // A group: one key frame and `pictures` non-key pictures, audio frames
  // between some of them, one text sample at the end.
  SyntheticRecording& Group(int pictures, bool withAudio = true) {
    Key();
    for (int i = 0; i < pictures; ++i) {
      Picture();
      if (withAudio && i % 2 == 0) Audio();
    }
    return Text();
  }
  SyntheticRecording& Audio(std::uint32_t size = 320, std::uint8_t second = 0x1a) {
    audio.push_back({bytes.size(), size});
    bytes.push_back(0x21);
    bytes.push_back(second);
    bytes.insert(bytes.end(), size - 2, kPayload);
    return *this;
  }
  SyntheticRecording& Text(const std::string& sentence = "$GPRMC,123000.000,A,3723.2475,N,12158.3416,W,0.0,0.0,010125,,,A*7E") {
    text.push_back({bytes.size(), static_cast<std::uint32_t>(sentence.size() + 2)});
    U16(static_cast<std::uint32_t>(sentence.size()));
    bytes.insert(bytes.end(), sentence.begin(), sentence.end());
    return *this;
  }
  SyntheticRecording& Raw(std::initializer_list<std::uint8_t> raw) {
    bytes.insert(bytes.end(), raw);
    return *this;
  }

  void WriteTo(const std::filesystem::path& path) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::uint8_t> bytes;
  // Every sample as written, before the scan trims its tail.
  std::vector<RepairSample> video, audio, text;
  std::vector<std::uint32_t> keyNumbers;  // 1-based numbers of the key frames

 private:
  void U16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Video(std::uint8_t type, std::size_t lengthAt, std::uint32_t slice, int counter = 0) {
    const std::size_t start = bytes.size();
    if (type == 0x10) keyNumbers.push_back(static_cast<std::uint32_t>(video.size() + 1));
    video.push_back({start, static_cast<std::uint32_t>(lengthAt + 4 + slice)});
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x02, 0x09}) bytes.push_back(b);
    bytes.push_back(type);
    bytes.insert(bytes.end(), lengthAt - 6, 0);
    if (type != 0x10) bytes[start + 14] = static_cast<std::uint8_t>(counter);
    U32(slice);
    bytes.insert(bytes.end(), slice, kPayload);
  }
  int nonKey = 0;
};

// Progress that is recorded, with a cancel that can be raised at a point.
class RecordingProgress : public RepairProgress {
 public:
  void SetProgress(int percent) override {
    seen.push_back(percent);
    if (cancelAt >= 0 && percent >= cancelAt) cancel = true;
    if (onProgress) onProgress(static_cast<int>(seen.size()));
  }
  bool CancelRequested() const override { return cancel; }

  std::vector<int> seen;
  int cancelAt = -1;
  bool cancel = false;
  void (*onProgress)(int calls) = nullptr;
};

// About `size` bytes of recording: groups of a key frame, fourteen pictures
// with their sound, and a text sample.
inline SyntheticRecording MakeRecordingOfSize(std::size_t size) {
  SyntheticRecording rec;
  while (rec.bytes.size() < size) {
    rec.Key(60000);
    for (int i = 0; i < 14; ++i) rec.Picture(0x30, 20000 + 91 * i).Audio(300 + i);
    rec.Text();
  }
  return rec;
}
