#pragma once
// The camera's media data: video, audio and GPS text samples interleaved one
// after another, each in the byte layout the camera writes, so that the data
// can also be rebuilt into a recording by scanning it without a header.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "encoder.h"

struct CameraLayout {
  struct Sample {
    std::uint32_t offset = 0;  // from the first byte of the media data
    std::uint32_t size = 0;
  };
  std::vector<Sample> video, audio, text;
  std::vector<bool> videoKey;
  std::vector<int> videoCtsFrames;  // composition offset of each video sample, in frames
  int ctsShiftFrames = 0;           // offset of the first shown picture, in frames
  QByteArray data;
};

// The video samples in the camera's layout, from the encoder's packets.
bool MakeVideoSamples(const EncodedMedia& media, bool bPictures, std::vector<QByteArray>* samples,
                      QString* error);

// Lays out the samples in time order (per second: the GPS text sample, then
// video and audio by their times) and checks that a scan of the bytes finds
// exactly these samples again; audio frames that the scan would split or
// join are replaced by a copy of a neighbour.
bool LayOut(const std::vector<QByteArray>& video, std::vector<QByteArray> audio,
            const std::vector<QByteArray>& text, CameraLayout* layout, QString* error);

// What a scan of the headerless data finds: offsets and sizes of the video,
// audio and text samples.
struct ScanResult {
  std::vector<CameraLayout::Sample> video, audio, text;
};
ScanResult ScanCameraData(const QByteArray& data);
