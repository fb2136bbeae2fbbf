/*
 * Trims both ends of the five top and five bottom rows: at width 100, row 0 keeps x 5 to 94.
 */
#include "app/frame_shape.h"

QRegion FrameShape(int width, int height) {
  QRegion region(0, 0, width, height);
  for (int r = 0; r < 5; ++r) {
    const int cut = kCornerCut[r];
    for (int y : {r, height - 1 - r}) {
      region -= QRegion(0, y, cut, 1);
      region -= QRegion(width - cut, y, cut, 1);
    }
  }
  return region;
}
