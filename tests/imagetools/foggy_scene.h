#pragma once
// A photograph-like road scene seen through haze, made from a seed: sky,
// buildings on the horizon, a road with markings, cars, textures at several
// scales, haze growing with distance and sensor noise. Tests and the defog
// benchmark use it as their picture.
#include <opencv2/core.hpp>

// 8-bit blue, green, red samples, width x height.
cv::Mat MakeFoggyScene(int width, int height, unsigned seed = 7);
