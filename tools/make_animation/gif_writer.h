#pragma once
// A small GIF89a writer: a global colour table, frames of palette indices
// with their offsets, delays and disposal methods, and an optional loop.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>

struct GifFrameData {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, rows top to bottom
  int delay = -1;                     // hundredths of a second; -1: no control block
  int disposal = 0;                   // 0..7
  int transparentIndex = -1;          // -1: none
};

// palette: 2..256 colours. loopCount -1 writes no loop block, 0 loops forever.
QByteArray WriteGif(int width, int height, const QList<QRgb>& palette,
                    const std::vector<GifFrameData>& frames, int loopCount = 0);
