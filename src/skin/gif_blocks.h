#pragma once
// Taking a GIF file apart: the logical screen, the global colour table and,
// for every frame, where its graphic control extension and its image lie.
// Every size is checked against the data; a short or unknown block ends the
// walk with the frames read so far.
#include <QByteArray>
#include <vector>

struct GifFrameBlocks {
  qsizetype controlOffset = -1;  // graphic control extension, -1 when none
  qsizetype imageOffset = 0;     // image descriptor up to the end of its data
  qsizetype imageSize = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;    // hundredths of a second; -1 without a control extension
  int disposal = 0;  // 0..7
};

struct GifLayout {
  bool isGif = false;  // starts with GIF87a or GIF89a
  int width = 0, height = 0;
  qsizetype colourTableSize = 0;  // bytes of the global colour table
  std::vector<GifFrameBlocks> frames;
};

inline constexpr qsizetype kGifHeaderSize = 13;
inline constexpr qsizetype kGifControlSize = 8;

GifLayout WalkGif(const QByteArray& data);

// A GIF of the one frame: the file's header and global colour table, the
// frame's control extension, its image and a trailer.
QByteArray BuildFrameGif(const QByteArray& data, const GifLayout& layout, const GifFrameBlocks& frame);
