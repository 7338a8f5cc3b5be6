// derivi distance: the chamfer distance from every pixel to the nearest
// feature pixel, drawn as a grey picture (black on the features, white for
// the farthest pixel). Features are the pixels of value 0, or with
// --threshold T every pixel darker than T, so a photograph can be used as it
// is. Pixels with no feature reachable are drawn white.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

int parseThreshold(const std::string& text) {
  size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 0 || value > 256) {
    throw UsageError("--threshold takes 0..256, not '" + text + "'");
  }
  return value;
}

int runDistance(Args args) {
  const std::string mask = takeOption(args, "--mask", "3x3");
  const std::string metric = takeOption(args, "--metric", "euclid");
  const int threshold = parseThreshold(takeOption(args, "--threshold", "1"));
  if (args.size() != 2) throw UsageError("expects IMAGE OUT");
  if (mask != "3x3" && mask != "5x5") throw UsageError("--mask is 3x3 or 5x5");
  int norm = -1;
  if (metric == "chessboard") norm = 0;
  if (metric == "cityblock") norm = 1;
  if (metric == "euclid") norm = 2;
  if (norm < 0) throw UsageError("--metric is chessboard, cityblock or euclid");
  if (mask == "5x5" && norm != 2) throw UsageError("the 5x5 mask has only the euclid metric");

  Image src = toGrey(readImage(args[0]));
  for (uint8_t& p : src.pixels) p = p < threshold ? 0 : p | 1;
  float metrics[3] = {0, 0, 0};
  require(ruxiGetDistanceTransformMask((mask == "5x5" ? 50 : 30) + norm, metrics),
          "ruxiGetDistanceTransformMask");

  const int w = src.width, h = src.height;
  std::vector<float> dist(static_cast<size_t>(w) * h);
  const RuxiSize roi{w, h};
  const int dstStep = w * static_cast<int>(sizeof(float));
  if (mask == "5x5") {
    require(ruxiDistanceTransform_5x5_8u32f_C1R(src.data(), src.step(), dist.data(), dstStep, roi,
                                                metrics),
            "ruxiDistanceTransform_5x5_8u32f_C1R");
  } else {
    require(ruxiDistanceTransform_3x3_8u32f_C1R(src.data(), src.step(), dist.data(), dstStep, roi,
                                                metrics),
            "ruxiDistanceTransform_3x3_8u32f_C1R");
  }

  // 4096.0 marks a pixel that no feature reaches.
  constexpr float kUnreachable = 4096.0f;
  float farthest = 0.0f;
  size_t unreachable = 0;
  for (float d : dist) {
    if (d >= kUnreachable) {
      ++unreachable;
    } else {
      farthest = std::max(farthest, d);
    }
  }
  Image out = makeImage(w, h, 1);
  const float scale = farthest > 0.0f ? 255.0f / farthest : 0.0f;
  for (size_t i = 0; i < dist.size(); ++i) {
    out.pixels[i] = dist[i] >= kUnreachable
                        ? 255
                        : static_cast<uint8_t>(std::lround(std::min(255.0f, dist[i] * scale)));
  }
  writeImage(args[1], out);
  std::printf("wrote %s (%dx%d), %s %s, farthest distance %.4f, %zu pixels reach no feature\n",
              args[1].c_str(), w, h, mask.c_str(), metric.c_str(), farthest, unreachable);
  return 0;
}

int runDistanceCommand(const Args& args) { return runDistance(args); }

const Command kDistance("distance",
                        "IMAGE OUT [--mask 3x3|5x5 --metric chessboard|cityblock|euclid "
                        "--threshold T]",
                        "chamfer distance to the nearest zero (or darker than T) pixel",
                        runDistanceCommand);

}  // namespace
}  // namespace derivi
