/*
 * Paints a picture from back to front in floating point: sky and ground, then buildings, road and
 * cars. Texture and haze are then mixed in pixel by pixel, and blur, noise and the conversion to 8
 * bits come last. One generator, seeded once, feeds the random draws in turn, so adding, dropping
 * or reordering a draw changes what is drawn after it. Sizes of drawn things scale with the
 * picture's width.
 */
#include "imagetools/foggy_scene.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// Smooth random texture in about -1..1: random values on a coarse grid,
// enlarged with cubic interpolation, summed over octaves.
cv::Mat ValueNoise(cv::RNG& rng, cv::Size size, int cellPixels, int octaves) {
  cv::Mat sum = cv::Mat::zeros(size, CV_32F);
  float amplitude = 1.0f;
  // Halving can end the loop early: cells of 2 pixels with 3 octaves give sizes 2 and 1, then 0
  // stops it before a division by zero.
  for (int o = 0; o < octaves && cellPixels >= 1; ++o, cellPixels /= 2, amplitude *= 0.5f) {
    // The 2 extra cells make up for the rounded division, so the crop below fits: 100 pixels in
    // cells of 8 give 12 + 2 cells, enlarged to 112.
    cv::Mat grid(size.height / cellPixels + 2, size.width / cellPixels + 2, CV_32F);
    rng.fill(grid, cv::RNG::UNIFORM, -1.0f, 1.0f);
    cv::Mat big;
    cv::resize(grid, big, cv::Size(grid.cols * cellPixels, grid.rows * cellPixels), 0, 0,
               cv::INTER_CUBIC);
    sum += big(cv::Rect(0, 0, size.width, size.height)) * amplitude;
  }
  return sum;
}

// Each channel moves by its own draw, so hue shifts as well as brightness.
cv::Scalar Jitter(cv::RNG& rng, cv::Scalar colour, double spread) {
  for (int k = 0; k < 3; ++k)
    colour[k] = std::clamp(colour[k] + rng.uniform(-spread, spread), 0.0, 1.0);
  return colour;
}

}  // namespace

cv::Mat MakeFoggyScene(int width, int height, unsigned seed) {
  cv::RNG rng(seed);
  const cv::Size size(width, height);
  const int horizon = height * 45 / 100;
  const double s = width / 1280.0;  // drawing scale

  // Clear scene in linear 0..1 blue, green, red.
  cv::Mat scene(size, CV_32FC3);
  for (int y = 0; y < height; ++y) {
    // Small heights give a horizon of 0 (2 * 45 / 100), hence the divisor of at least 1.
    const float t = float(y) / float(std::max(1, horizon));
    for (int x = 0; x < width; ++x)
      scene.at<cv::Vec3f>(y, x) =
          y < horizon ? cv::Vec3f(0.85f - 0.25f * t, 0.65f - 0.15f * t, 0.45f - 0.05f * t)
                      : cv::Vec3f(0.18f, 0.32f, 0.28f);
  }
  // Buildings along the horizon, with rows of windows.
  for (int x = 0; x < width;) {
    // The added 1 keeps the width positive, so x advances and the loop ends even at a tiny scale.
    const int w = int(rng.uniform(40.0, 140.0) * s) + 1;
    const int h = int(rng.uniform(30.0, 220.0) * s) + 1;
    const cv::Scalar wall = Jitter(rng, cv::Scalar(0.35, 0.38, 0.42), 0.15);
    cv::rectangle(scene, cv::Rect(x, horizon - h, w, h), wall, cv::FILLED);
    // At scale 1 windows of 9 x 10 pixels repeat every 17 across and 19 down. The limits keep them
    // inside the wall.
    for (int wy = horizon - h + int(8 * s); wy < horizon - int(10 * s); wy += int(18 * s) + 1)
      for (int wx = x + int(6 * s); wx < x + w - int(10 * s); wx += int(16 * s) + 1)
        cv::rectangle(scene, cv::Rect(wx, wy, int(8 * s) + 1, int(9 * s) + 1),
                      Jitter(rng, cv::Scalar(0.2, 0.25, 0.3), 0.2), cv::FILLED);
    x += w + int(rng.uniform(0.0, 30.0) * s);
  }
  // The road towards a vanishing point, with dashed markings.
  const cv::Point vanish(width / 2, horizon);
  std::vector<cv::Point> road = {
      vanish + cv::Point(-int(20 * s), 0), vanish + cv::Point(int(20 * s), 0),
      cv::Point(width * 95 / 100, height), cv::Point(width * 5 / 100, height)};
  cv::fillConvexPoly(scene, road, cv::Scalar(0.30, 0.30, 0.31));
  for (int i = 0; i < 12; ++i) {
    // Squaring bunches the dashes towards the horizon. For 1280 x 720 the horizon is row 324, and
    // i = 6 gives a = 0.25 and b = 0.293: a dash from row 423 to 440, 3 pixels thick.
    const double a = std::pow(i / 12.0, 2.0), b = std::pow((i + 0.5) / 12.0, 2.0);
    const int y0 = horizon + int(a * (height - horizon)),
              y1 = horizon + int(b * (height - horizon));
    cv::line(scene, cv::Point(width / 2, y0), cv::Point(width / 2, y1), cv::Scalar(0.9, 0.9, 0.92),
             std::max(1, int((1 + 8 * b) * s)));
  }
  // Cars: body, rear window, two tail lights; nearer ones are larger.
  for (int i = 0; i < 6; ++i) {
    // Depth runs from 0 at the horizon to 1 at the bottom edge. At 0.5 in 1280 x 720 a car is 172
    // x 104 pixels and stands on row 522.
    const double depth = rng.uniform(0.05, 0.8);
    const int cw = int((40 + 260 * depth) * s) + 2, ch = cw * 6 / 10 + 1;
    const int cy = horizon + int(depth * (height - horizon)) - ch;
    // The sideways offset is scaled by depth too, so distant cars gather at the vanishing point.
    const int cx = int(width / 2 + rng.uniform(-0.35, 0.35) * width * depth) - cw / 2;
    cv::rectangle(scene, cv::Rect(cx, cy, cw, ch), Jitter(rng, cv::Scalar(0.4, 0.4, 0.4), 0.35),
                  cv::FILLED);
    cv::rectangle(scene, cv::Rect(cx + cw / 8, cy + ch / 10, cw * 3 / 4, ch / 3),
                  cv::Scalar(0.12, 0.1, 0.1), cv::FILLED);
    for (int side : {0, 1})
      cv::rectangle(scene,
                    cv::Rect(cx + (side ? cw - cw / 6 : cw / 24), cy + ch / 2, cw / 8, ch / 8),
                    cv::Scalar(0.1, 0.1, 0.95), cv::FILLED);
  }
  // Texture: fine detail on everything, coarser variation in the ground.
  cv::Mat fine = ValueNoise(rng, size, std::max(1, int(8 * s)), 3);
  cv::Mat coarse = ValueNoise(rng, size, std::max(2, int(96 * s)), 2);
  // Haze: transmission falls with distance from the camera, towards the horizon.
  const float airlight = 0.82f;
  for (int y = 0; y < height; ++y) {
    // Sky rows and the horizon row share distance 1, so the haze has no seam there. In a picture
    // 720 high the bottom row has 324 / 719 = 0.45, which raises transmission from 0.20 to 0.49.
    const float distance = y < horizon ? 1.0f : float(horizon) / float(y);
    const float transmission = std::exp(-1.6f * distance);
    for (int x = 0; x < width; ++x) {
      cv::Vec3f& p = scene.at<cv::Vec3f>(y, x);
      const float texture =
          0.06f * fine.at<float>(y, x) + (y >= horizon ? 0.08f : 0.03f) * coarse.at<float>(y, x);
      for (int k = 0; k < 3; ++k) {
        const float clear = std::clamp(p[k] + texture, 0.0f, 1.0f);
        p[k] = clear * transmission + airlight * (1.0f - transmission);
      }
    }
  }
  cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.6);  // lens softness
  cv::Mat noise(size, CV_32FC3);
  // Added after the blur, which would otherwise smooth it away. The spread is 1.5 steps of the
  // 8-bit result.
  rng.fill(noise, cv::RNG::NORMAL, 0.0, 1.5 / 255.0);
  scene += noise;
  cv::Mat out;
  // The conversion saturates, so noise that leaves 0..1 is clipped instead of wrapping round.
  scene.convertTo(out, CV_8UC3, 255.0);
  return out;
}
