#pragma once
// The main frame's outline: a rectangle with its four corners cut off.
#include <QRegion>

// Pixels cut at each end of the first five rows from the top and from the
// bottom.
inline constexpr int kCornerCut[5] = {5, 3, 2, 1, 1};

// The frame's region for a w × h frame.
QRegion FrameShape(int width, int height);
