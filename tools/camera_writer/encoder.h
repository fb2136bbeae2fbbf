#pragma once
// Real H.264 and AAC encodes made by the ffmpeg program, read back packet by
// packet.
#include <QByteArray>
#include <QString>
#include <vector>

// Pictures per group: a key frame every half second, as the camera codes
// them. A repair takes every fourth key frame as a sync sample and wants one
// per 100 pictures, so groups must stay well below 25 pictures.
inline constexpr int kGroupPictures = 15;

// What the pictures show: a moving test pattern with noise, or a drawn road
// in haze (road_scene.h) with a little sensor noise.
enum class Scene { kPattern, kRoad };

struct EncodeOptions {
  Scene scene = Scene::kPattern;
  double seconds = 5;
  bool bPictures = false;
  bool openGop = false;  // key frames are I pictures whose leading B pictures refer back
  int videoBitrate = 24'000'000;  // bit/s; 10 MiB needs about 4 s at this rate
  int hueShift = 0;               // varies the picture between recordings
};

struct EncodedPacket {
  QByteArray data;  // video: 4-byte length-prefixed NAL units; audio: one raw AAC frame
  long long pts = 0, dts = 0;  // in the stream's time base
  bool key = false;
};

struct EncodedMedia {
  QByteArray sps, pps;      // the encoder's parameter sets (NAL units)
  QByteArray audioConfig;   // AAC AudioSpecificConfig
  std::vector<EncodedPacket> video, audio;  // in decode order
  double videoTimeBase = 0, audioTimeBase = 0;  // seconds per tick
};

// The encoded file for these options: made with ffmpeg into cacheDir unless
// it is there already. Empty with a message on failure.
QString EncodeToCache(const EncodeOptions& options, const QString& cacheDir, QString* error);

// Reads the packets of an encode made by EncodeToCache.
bool ReadEncoded(const QString& path, EncodedMedia* media, QString* error);
