#include "camera_layout.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNalSlice = 1, kNalIdr = 5;
// Bytes 6..53 of a key frame and 6..23 of any other picture hold one block
// each, so that the slice's length sits at byte 54 or 24.
constexpr int kKeyBlock = 48, kOtherBlock = 18;

void Put32(QByteArray& b, std::uint32_t v) {
  b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}
std::uint32_t Get32(const uchar* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool AudioSecondByte(uchar b) { return b == 0x1a || b == 0x20 || b == 0x2a || b == 0x4c || b == 0x7a; }

// Whether the bytes at p start an audio frame that ends the frame before it.
bool AudioStartAt(const uchar* p, std::size_t left) {
  if (left < 4 || p[0] != 0x21 || !AudioSecondByte(p[1])) return false;
  const uchar b1 = p[1], b2 = p[2], b3 = p[3];
  return (b2 == 0x0f && (b3 == 0xff || b3 == 0x8f)) ||
         (b1 == 0x1a && (b2 == 0x14 || b2 == 0x15 || (b2 & 0x0f) != 0)) ||
         (b1 == 0x2a && b2 == 0x14) || (b1 == 0x7a && (b2 == 0x14 || b2 == 0x15)) ||
         (b1 == 0x4c && (b3 == 0xff || b2 == 0xd2 || b2 == 0xd8 || b2 == 0xd9 || b2 == 0x36 || b2 == 0xc6)) ||
         (b1 == 0x20 && b3 == 0x20);
}

bool VideoStartAt(const uchar* p, std::size_t left) {
  return left >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 2;
}
bool TextStartAt(const uchar* p, std::size_t left) {
  return left >= 6 && std::memcmp(p + 2, "$GPR", 4) == 0;
}

QByteArray Nal(const QByteArray& payload) {
  QByteArray b;
  Put32(b, payload.size());
  return b + payload;
}

}  // namespace

bool MakeVideoSamples(const EncodedMedia& media, bool bPictures, std::vector<QByteArray>* samples,
                      QString* error) {
  // Key frames carry the encoder's parameter sets in band, padded with filler
  // data to the block's size; the MP4 header of a rebuilt recording then may
  // hold other parameter sets without changing the decoded pictures.
  QByteArray keyBlock = Nal(media.sps) + Nal(media.pps);
  const int fillerPayload = kKeyBlock - keyBlock.size() - 4;
  if (fillerPayload < 2) {
    *error = "the encoder's parameter sets do not fit before the key frame's slice";
    return false;
  }
  keyBlock += Nal(QByteArray(1, 0x0c) + QByteArray(fillerPayload - 2, char(0xff)) + QByteArray(1, char(0x80)));

  int sinceKey = 0;
  for (const EncodedPacket& pkt : media.video) {
    const auto* p = reinterpret_cast<const uchar*>(pkt.data.constData());
    const std::size_t n = pkt.data.size();
    QByteArray slice;
    int slices = 0;
    bool idr = false;
    for (std::size_t at = 0; at + 4 <= n;) {
      const std::uint32_t len = Get32(p + at);
      if (len == 0 || len > n - at - 4) {
        *error = "the encoder's packet has a broken NAL length";
        return false;
      }
      const int type = p[at + 4] & 0x1f;
      if (type == kNalSlice || type == kNalIdr) {
        ++slices;
        idr = type == kNalIdr;
        slice = pkt.data.mid(at + 4, len);
      }
      at += 4 + len;
    }
    if (slices != 1) {
      *error = "a picture of the encode is not one slice";
      return false;
    }
    QByteArray s;
    Put32(s, 2);
    s.append(char(0x09));
    if (idr || pkt.key) {
      sinceKey = 0;
      s.append(char(0x10));
      s += keyBlock;
    } else {
      // The picture-timing block counts the pictures since the key frame, two
      // per picture, in its second payload byte (byte 14 of the sample).
      ++sinceKey;
      if (2 * sinceKey > 0xff) {
        *error = "too many pictures between key frames";
        return false;
      }
      s.append(char(bPictures ? 0x50 : 0x30));
      const char sei[] = {0x06, 0x01, 0x0a, 0x00, char(2 * sinceKey), 0x00, 0x02, char(0xff), char(0xff),
                          char(0xff), char(0xff), char(0xff), char(0xff), char(0x80)};
      s += Nal(QByteArray(sei, sizeof sei));
    }
    Q_ASSERT(s.size() == 6 + (idr || pkt.key ? kKeyBlock : kOtherBlock));
    s += Nal(slice);
    samples->push_back(std::move(s));
  }
  return true;
}

ScanResult ScanCameraData(const QByteArray& bytes) {
  ScanResult r;
  const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
  const std::size_t n = bytes.size();
  std::size_t p = 0, next = 0;
  int counter = 0;
  bool join = false;
  while (p < n) {
    const uchar* s = d + p;
    const std::size_t left = n - p;
    if (VideoStartAt(s, left)) {
      if (left < 28 || s[4] != 0x09 || s[6] != 0 || s[7] != 0 || p != next) break;
      std::size_t size;
      if (s[5] == 0x10) {
        if (left < 58) break;
        size = std::size_t(Get32(s + 54)) + 58;
        counter = 0;
      } else {
        counter += 2;
        if (s[14] != counter) break;
        size = std::size_t(Get32(s + 24)) + 28;
      }
      next = p + size;
      if (next > n) break;
      r.video.push_back({std::uint32_t(p), std::uint32_t(size)});
      join = false;
      p = next;
    } else if (left >= 2 && s[0] == 0x21 && AudioSecondByte(s[1])) {
      std::size_t k = 8;
      bool ended = false, atAudio = false;
      for (; k < 1000; ++k) {
        if (p + k >= n) { ended = true; k = n - p; break; }
        const uchar* q = d + p + k;
        const std::size_t rest = n - p - k;
        if (VideoStartAt(q, rest) || TextStartAt(q, rest)) { ended = true; break; }
        if (k >= 150 && AudioStartAt(q, rest)) { ended = true; atAudio = true; break; }
      }
      if (!ended) { p += k; continue; }
      if (p != next) break;
      next = p + k;
      if (join && !r.audio.empty() && r.audio.back().size + k < 500) r.audio.back().size += k;
      else r.audio.push_back({std::uint32_t(p), std::uint32_t(k)});
      if (atAudio) { if (!join) join = true; }
      else join = false;
      p = next;
    } else if (TextStartAt(s, left)) {
      if (p != next) break;
      const std::size_t size = ((std::size_t(s[0]) << 8) | s[1]) + 2;
      next = p + size;
      if (next > n) break;
      r.text.push_back({std::uint32_t(p), std::uint32_t(size)});
      join = false;
      p = next;
    } else {
      ++p;
    }
  }
  return r;
}

bool LayOut(const std::vector<QByteArray>& video, std::vector<QByteArray> audio,
            const std::vector<QByteArray>& text, CameraLayout* layout, QString* error) {
  // Sample order by time: text sample k at second k, then pictures and audio
  // frames as their times come (decode order for pictures).
  // The data begins with the first picture, as the camera's does.
  struct Item { double time; int rank; int index; };
  std::vector<Item> items;
  for (std::size_t i = 0; i < video.size(); ++i) items.push_back({i * 1001.0 / 30000.0, 0, int(i)});
  for (std::size_t i = 0; i < text.size(); ++i) items.push_back({double(i), 1, int(i)});
  for (std::size_t i = 0; i < audio.size(); ++i) items.push_back({i * 1024.0 / 48000.0, 2, int(i)});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.time != b.time ? a.time < b.time : a.rank < b.rank;
  });

  // Audio frames the scan cannot start on are replaced before laying out.
  auto usable = [](const QByteArray& f) {
    return f.size() >= 150 && f.size() < 500 &&
           AudioStartAt(reinterpret_cast<const uchar*>(f.constData()), f.size());
  };
  for (std::size_t i = 0; i < audio.size(); ++i) {
    if (usable(audio[i])) continue;
    std::size_t j = i;
    while (j > 0 && !usable(audio[j])) --j;
    if (!usable(audio[j])) {
      j = i;
      while (j + 1 < audio.size() && !usable(audio[j])) ++j;
    }
    if (!usable(audio[j])) {
      *error = "the AAC encode holds no frame in the camera's layout";
      return false;
    }
    audio[i] = audio[j];
  }

  std::size_t lastBad = SIZE_MAX;
  int distance = 1;
  for (int attempt = 0; attempt < 500; ++attempt) {
    CameraLayout l;
    for (const Item& it : items) {
      const QByteArray& b = it.rank == 0 ? video[it.index] : it.rank == 1 ? text[it.index] : audio[it.index];
      auto& list = it.rank == 0 ? l.video : it.rank == 1 ? l.text : l.audio;
      list.push_back({std::uint32_t(l.data.size()), std::uint32_t(b.size())});
      l.data += b;
    }
    const ScanResult scan = ScanCameraData(l.data);
    auto same = [](const CameraLayout::Sample& a, const CameraLayout::Sample& b) {
      return a.offset == b.offset && a.size == b.size;
    };
    if (scan.video.size() == l.video.size() && scan.text.size() == l.text.size() &&
        std::equal(scan.video.begin(), scan.video.end(), l.video.begin(), same) &&
        std::equal(scan.text.begin(), scan.text.end(), l.text.begin(), same)) {
      std::size_t bad = 0;
      while (bad < l.audio.size() && bad < scan.audio.size() && same(l.audio[bad], scan.audio[bad])) ++bad;
      if (bad == l.audio.size() && scan.audio.size() == l.audio.size()) {
        *layout = std::move(l);
        return true;
      }
      // A scan that runs past the frame's end missed the start of the next
      // one: the next frame is the one to replace.
      if (bad < scan.audio.size() && scan.audio[bad].offset == l.audio[bad].offset &&
          scan.audio[bad].size > l.audio[bad].size && bad + 1 < audio.size())
        ++bad;
      if (bad < audio.size()) {
        // The scan splits or joins this frame: put a neighbour's copy there,
        // one further away each time the same frame fails again.
        distance = bad == lastBad ? distance + 1 : 1;
        lastBad = bad;
        const std::size_t from = bad >= std::size_t(distance) ? bad - distance : bad + distance;
        if (from >= audio.size()) break;
        audio[bad] = audio[from];
        continue;
      }
    }
    *error = "a scan of the laid-out data does not find its video or text samples";
    return false;
  }
  *error = "the audio frames could not be laid out for a scan";
  return false;
}
