#pragma once
// A finished MP4 recording as the camera writes it: 'ftyp', then 'moov'
// ('mvhd', 'udta' with the camera's 'VORK', 'AMBA' and 'free' boxes, then the
// video, audio and text tracks), then 'mdat' with the camera's media data.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "camera_layout.h"

struct Mp4Options {
  QString vork = "PELVAR_0.00";  // camera identification text
  std::uint32_t creationTime = 0;  // seconds since 1904
  QByteArray sps, pps, audioConfig;
  bool bPictures = false;
};

QByteArray BuildMp4Header(const CameraLayout& layout, const Mp4Options& options);
