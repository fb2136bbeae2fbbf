#pragma once
// A small MP4 box walker for checking written files box by box.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Box {
  std::size_t at = 0;    // offset of the box header
  std::uint32_t size = 0;
  Bytes Body(const Bytes& file, std::size_t skip = 0) const {
    return {file.begin() + at + 8 + skip, file.begin() + at + size};
  }
};

// Every box by its path ("moov/trak2/mdia/hdlr"); the n-th 'trak' is "trakN".
class BoxTree {
 public:
  explicit BoxTree(const Bytes& file) { Walk(file, 0, file.size(), ""); }
  const Box& operator[](const std::string& path) const {
    static const Box none;
    auto it = boxes.find(path);
    EXPECT_NE(it, boxes.end()) << path;
    return it == boxes.end() ? none : it->second;
  }
  bool Has(const std::string& path) const { return boxes.count(path) != 0; }
  std::vector<std::string> order;  // top-level and 'moov' children, in file order

 private:
  void Walk(const Bytes& file, std::size_t from, std::size_t to, const std::string& prefix) {
    int traks = 0;
    std::size_t at = from;
    while (at + 8 <= to) {
      const std::uint32_t size = Be32(file, at);
      std::string type(file.begin() + at + 4, file.begin() + at + 8);
      ASSERT_GE(size, 8u) << prefix << type;
      if (type == "mdat") {  // in a repaired header, its data follows the header region
        boxes[type] = {at, size};
        order.push_back(type);
        if (at + size > to) return;
        at += size;
        continue;
      }
      ASSERT_LE(at + size, to) << prefix << type;
      if (type == "trak") type += std::to_string(++traks);
      const std::string path = prefix + type;
      boxes[path] = {at, size};
      if (prefix.empty() || prefix == "moov/") order.push_back(path);
      static const std::set<std::string> containers = {"moov", "udta", "edts", "mdia", "minf", "dinf", "stbl", "gmhd"};
      if (containers.count(type) || type.rfind("trak", 0) == 0) Walk(file, at + 8, at + size, path + "/");
      at += size;
    }
  }
  std::map<std::string, Box> boxes;
};

// "moov/trakN/" of the track with this handler ("vide", "soun", "text"), or "".
inline std::string TrackWithHandler(const BoxTree& tree, const Bytes& file, const std::string& handler) {
  for (int n = 1; tree.Has("moov/trak" + std::to_string(n)); ++n) {
    const std::string trak = "moov/trak" + std::to_string(n) + "/";
    const Bytes hdlr = tree[trak + "mdia/hdlr"].Body(file);
    if (hdlr.size() >= 12 && std::string(hdlr.begin() + 8, hdlr.begin() + 12) == handler) return trak;
  }
  return {};
}

// The sample sizes of a track's 'stsz' (a table of sizes, not one fixed size).
inline std::vector<std::uint32_t> SampleSizes(const BoxTree& tree, const Bytes& file, const std::string& trak) {
  const Bytes stsz = tree[trak + "mdia/minf/stbl/stsz"].Body(file);
  std::vector<std::uint32_t> sizes;
  if (stsz.size() < 12) return sizes;
  const std::uint32_t count = Be32(stsz, 8);
  for (std::uint32_t i = 0; i < count && 12 + 4 * (i + 1) <= stsz.size(); ++i) sizes.push_back(Be32(stsz, 12 + 4 * i));
  return sizes;
}
