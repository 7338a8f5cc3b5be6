// derivi corners: the minimal eigenvalue of the gradient covariance per
// pixel, and the N strongest corners (local maxima of that map, at least
// five pixels apart) drawn as red crosses on the picture. --map FILE also
// writes the map itself, scaled so its largest value is 255.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

// One local maximum of the eigenvalue map: its value and its pixel position.
struct Corner {
  float strength;
  int x, y;
};

// Local maxima of the map over a 5x5 window, strongest first.
std::vector<Corner> strongestCorners(const std::vector<float>& map, int width, int height,
                                     size_t count) {
  std::vector<Corner> found;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float v = map[static_cast<size_t>(y) * width + x];
      // Written as !(v > 0) so that zero, negative and NaN values are all skipped; none of them
      // can become a corner.
      if (!(v > 0.0f)) continue;
      bool peak = true;
      // The 5x5 window is clipped to the image, so pixels near a border are compared only with the
      // neighbours that exist.
      for (int j = std::max(0, y - 2); peak && j <= std::min(height - 1, y + 2); ++j) {
        for (int i = std::max(0, x - 2); i <= std::min(width - 1, x + 2); ++i) {
          const float w = map[static_cast<size_t>(j) * width + i];
          // Ties go to the pixel earlier in raster order, so two equal neighbours give one corner,
          // not two: with 0.5 at both (3,4) and (4,4), (4,4) sees the earlier (3,4) and is
          // dropped, while (3,4) stays a peak.
          if (w > v || (w == v && (j < y || (j == y && i < x)))) {
            peak = false;
            break;
          }
        }
      }
      if (peak) found.push_back({v, x, y});
    }
  }
  // Strongest first; std::sort is not stable, so corners of equal strength come out in no fixed
  // order.
  std::sort(found.begin(), found.end(),
            [](const Corner& a, const Corner& b) { return a.strength > b.strength; });
  if (found.size() > count) found.resize(count);
  return found;
}

int runCorners(const Args& given) {
  Args args = given;
  const int block = takeIntOption(args, "--block", 3);
  const int ksize = takeIntOption(args, "--ksize", 3);
  const int top = takeIntOption(args, "--top", 50);
  const std::string mapOut = takeOption(args, "--map", "");
  // top is cast to size_t below, where a negative count would turn into a huge limit.
  if (top < 0) throw UsageError("--top needs a count >= 0");
  const FilterIo io = takeFilterIo(args, "corners.png");
  const Image& src = io.source;
  int bytes = 0;
  require(ruxiMinEigenValGetSize(src.width, ksize, block, &bytes), "ruxiMinEigenValGetSize");
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<float> map(static_cast<size_t>(src.width) * src.height);
  // The row step is 4 * width bytes, rows of packed floats, matching the y * width + x indexing
  // used by strongestCorners.
  require(ruxiMinEigenVal_8u32f_C1R(src.data(), src.step(), map.data(), 4 * src.width,
                                    RuxiSize{src.width, src.height}, ksize, block,
                                    buffer.data()),
          "ruxiMinEigenVal_8u32f_C1R");

  const std::vector<Corner> corners =
      strongestCorners(map, src.width, src.height, static_cast<size_t>(top));
  Image picture = makeImage(src.width, src.height, 3);
  for (size_t i = 0; i < src.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) picture.pixels[3 * i + c] = src.pixels[i];
  }
  for (const Corner& corner : corners) {
    // Each corner gets a 7-pixel horizontal and a 7-pixel vertical arm through its centre; points
    // off the image are skipped, so crosses at the border are cut short.
    for (int d = -3; d <= 3; ++d) {
      const int points[2][2] = {{corner.x + d, corner.y}, {corner.x, corner.y + d}};
      for (const auto& p : points) {
        if (p[0] < 0 || p[1] < 0 || p[0] >= src.width || p[1] >= src.height) continue;
        uint8_t* px = &picture.pixels[3 * (static_cast<size_t>(p[1]) * src.width + p[0])];
        px[0] = 255;
        px[1] = 0;
        px[2] = 0;
      }
    }
  }
  writeImage(io.out, picture);
  if (!mapOut.empty()) {
    // The 1e-30 floor keeps an all-zero map from dividing by zero, and negative values clamp to 0.
    // With largest 0.02, a value of 0.01 gives 0.5 * 255 = 127.5, stored as 127 because the cast
    // truncates.
    const float largest = std::max(1e-30f, *std::max_element(map.begin(), map.end()));
    Image scaled = makeImage(src.width, src.height, 1);
    for (size_t i = 0; i < map.size(); ++i) {
      scaled.pixels[i] = static_cast<uint8_t>(std::clamp(map[i] / largest, 0.0f, 1.0f) * 255.0f);
    }
    writeImage(mapOut, scaled);
  }
  std::printf("wrote %s (%dx%d), %zu corners, block %d, ksize %d\n", io.out.c_str(),
              picture.width, picture.height, corners.size(), block, ksize);
  if (!corners.empty()) {
    std::printf("strongest (%d, %d) %g\n", corners[0].x, corners[0].y, corners[0].strength);
  }
  return 0;
}

const Command kCorners("corners", "[IMAGE] [OUT] [--block B --ksize K --top N --map FILE]",
                       "minimal-eigenvalue corners drawn on the picture", runCorners);

}  // namespace
}  // namespace derivi
