// SPDX-License-Identifier: BSD-3-Clause
// derivi distance / fill: the chamfer distance transform drawn as a picture,
// and the flood fills with their region record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

// Reads the input as grey, splits it into feature and non-feature pixels, runs the chamfer
// transform chosen by --mask and --metric into a float buffer, and draws the distances so that the
// farthest reachable pixel is 255.
int runDistance(const Invocation& inv) {
  // keyword gives the word's position in its list, so mask 1 is 5x5 and metric 2 is euclid; the
  // check below and the mask code depend on that order.
  const int mask = inv.keyword("--mask", "3x3", {"3x3", "5x5"});
  const int metric = inv.keyword("--metric", "euclid", {"chessboard", "cityblock", "euclid"});
  // With T = 0 no pixel is below T, so there are no features and every pixel is unreachable; with
  // T = 256 every pixel is a feature and the picture is all black.
  const int threshold = inv.integer("--threshold", 1, 0, 256);
  if (mask == 1 && metric != 2) {
    throw UsageError("--mask 5x5 has only --metric euclid, not " + inv.text("--metric"));
  }
  Image src = loadGrey(inv.inputs.front());
  // Pixels darker than the threshold become the zero pixels distances lead
  // to; every other pixel is made nonzero.
  for (uint8_t& p : src.pixels) p = p < threshold ? 0 : p | 1;
  // The library fills in the metric's step weights, and the same array goes unchanged to the
  // transform. The code is 30 plus the metric for 3x3 (30, 31 or 32) and 52 for 5x5, the only 5x5
  // pair the check above lets through.
  float metrics[3] = {0, 0, 0};
  require(ruxiGetDistanceTransformMask((mask == 1 ? 50 : 30) + metric, metrics),
          "ruxiGetDistanceTransformMask");

  const int w = src.width, h = src.height;
  std::vector<float> dist(static_cast<size_t>(w) * h);
  const RuxiSize roi{w, h};
  // This is the byte stride of the packed float buffer, e.g. 400 for a 100-pixel-wide image.
  const int dstStep = w * static_cast<int>(sizeof(float));
  if (mask == 1) {
    require(ruxiDistanceTransform_5x5_8u32f_C1R(src.data(), src.step(), dist.data(), dstStep, roi,
                                                metrics),
            "ruxiDistanceTransform_5x5_8u32f_C1R");
  } else {
    require(ruxiDistanceTransform_3x3_8u32f_C1R(src.data(), src.step(), dist.data(), dstStep, roi,
                                                metrics),
            "ruxiDistanceTransform_3x3_8u32f_C1R");
  }

  // 4096.0 marks a pixel that no zero pixel reaches.
  constexpr float kUnreachable = 4096.0f;
  // farthest covers only reachable pixels, so the 4096.0 marker never sets the scale. It stays 0
  // when every pixel is a feature or when no pixel is reached.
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
  // A zero farthest distance gives scale 0 rather than a division by zero, and every reachable
  // pixel is then drawn black. Example: farthest 51.0 gives scale 5, so a distance of 10.0 becomes
  // 50.
  const float scale = farthest > 0.0f ? 255.0f / farthest : 0.0f;
  for (size_t i = 0; i < dist.size(); ++i) {
    // Unreachable pixels go straight to 255. min stops float rounding of the farthest value from
    // passing 255 before the cast.
    out.pixels[i] = dist[i] >= kUnreachable
                        ? 255
                        : static_cast<uint8_t>(std::lround(std::min(255.0f, dist[i] * scale)));
  }
  saveImage(inv.out, out);
  // The metric is echoed as typed, or as euclid when --metric was absent, while the mask name
  // comes from its index.
  std::printf("%s %s, farthest distance %.4f, %zu pixels reach no feature\n",
              mask == 1 ? "5x5" : "3x3", inv.text("--metric", "euclid").c_str(), farthest,
              unreachable);
  return 0;
}

const Command kDistance(
    "distance", "distance_fill", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "chamfer distance from every pixel to the nearest feature pixel, as a picture",
    "The input is read as grey (RGB turned grey by BT.601 luma). Feature pixels are those "
    "darker than T (with the default T = 1, the pixels of value 0). A step to a side "
    "neighbour, a diagonal one and (5x5) a knight's move cost the metric's weights; the "
    "picture is black on the features and white at the farthest pixel. Distances stop at "
    "4096.0, the value of pixels that no feature reaches, drawn white.",
    {{"--mask", OptionKind::Value, "MASK", "neighbourhood: 3x3 or 5x5 (default 3x3)"},
     {"--metric", OptionKind::Value, "METRIC",
      "chessboard, cityblock or euclid; 5x5 has only euclid (default euclid)"},
     {"--threshold", OptionKind::Value, "T", "features are pixels below T, 0 to 256 (default 1)"}},
    "derivi distance photo.png photo-distance.png --threshold 100 --mask 5x5", runDistance);

// Fills in place on the grey copy and writes it. The library's record gives the area, the value
// and the bounding rectangle.
int runFill(const Invocation& inv) {
  // The raw text is kept so that the out-of-range message quotes the seed as the user wrote it.
  const std::string seedText = inv.text("--seed");
  const RuxiPoint seed = inv.point("--seed", {0, 0});
  const int value = inv.integer("--value", 0, 0, 255);
  const bool eight = inv.choice("--connectivity", 4, {4, 8}) == 8;
  // The option's presence alone chooses the gradient fill, so --range 0,0 still takes the gradient
  // path.
  const bool gradient = inv.has("--range");
  const RuxiPoint range = inv.point("--range", {0, 0});
  // Example: --range 200,60 is refused because 260 is above 255, while 200,55 passes.
  if (gradient && (range.x < 0 || range.y < 0 || range.x + range.y > 255)) {
    throw UsageError("--range " + inv.text("--range") +
                     ": LO and HI must be at least 0, and LO + HI at most 255");
  }
  Image image = loadGrey(inv.inputs.front());
  const RuxiSize roi{image.width, image.height};
  // This is built before the fill because its message needs the image size. require turns
  // ruxStatusOutOfRange from either fill into a UsageError with this text.
  const Fault outside{ruxStatusOutOfRange, "--seed " + seedText + " is outside the " +
                                               dims(image.width, image.height) + " image"};
  // Zero-initialised so that area stays 0 when the library leaves the record unwritten, which the
  // message printed after saving depends on.
  RuxiFillRegion region{};
  int bufferSize = 0;
  if (!gradient) {
    // The work buffer is sized for this image and lives only within this branch; the gradient fill
    // asks for its own size.
    require(ruxiFloodFillGetSize(roi, &bufferSize), "ruxiFloodFillGetSize");
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    // A seed that already holds the value leaves the record unwritten.
    region.value = value;
    require((eight ? ruxiFloodFill_8Con_8u_C1IR : ruxiFloodFill_4Con_8u_C1IR)(
                image.data(), image.step(), roi, seed, value, &region, buffer.data()),
            eight ? "ruxiFloodFill_8Con_8u_C1IR" : "ruxiFloodFill_4Con_8u_C1IR", {outside});
  } else {
    require(ruxiFloodFillGetSize_Grad(roi, &bufferSize), "ruxiFloodFillGetSize_Grad");
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    // range.x is passed as LO, the allowed step down, and range.y as HI, the allowed step up.
    require(
        (eight ? ruxiFloodFill_Grad8Con_8u_C1IR : ruxiFloodFill_Grad4Con_8u_C1IR)(
            image.data(), image.step(), roi, seed, value, range.x, range.y, &region, buffer.data()),
        eight ? "ruxiFloodFill_Grad8Con_8u_C1IR" : "ruxiFloodFill_Grad4Con_8u_C1IR", {outside});
  }
  saveImage(inv.out, image);
  if (region.area == 0) std::printf("the seed already holds %d: nothing filled\n", value);
  std::printf("area %.0f value %.0f rect x %d y %d width %d height %d\n", region.area, region.value,
              region.rect.x, region.rect.y, region.rect.width, region.rect.height);
  return 0;
}

const Command kFill(
    "fill", "distance_fill", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "flood fill from a seed pixel, printing the filled region's area and rectangle",
    "The input is read as grey (RGB turned grey by BT.601 luma). Without --range the fill "
    "takes the pixels connected to the seed that equal its value; with --range LO,HI it "
    "follows neighbours that are at most LO below and HI above the pixel they are reached "
    "from. Points are (x, y): x across, y down, from 0.",
    {{"--seed", OptionKind::Value, "X,Y", "the pixel the fill starts from, inside the image", true},
     {"--value", OptionKind::Value, "V", "the value filled in, 0 to 255", true},
     {"--connectivity", OptionKind::Value, "C",
      "4 (side neighbours) or 8 (diagonals too) (default 4)"},
     {"--range", OptionKind::Value, "LO,HI",
      "a gradient fill, LO and HI at least 0 with LO + HI at most 255 (default: equal values)"}},
    "derivi fill photo.png photo-filled.png --seed 20,300 --value 255 --range 3,3", runFill);

}  // namespace
}  // namespace derivi
