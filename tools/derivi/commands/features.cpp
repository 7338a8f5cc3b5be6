// SPDX-License-Identifier: BSD-3-Clause
// derivi canny / corners: the feature detectors. Canny marks edges from the
// library's Sobel derivatives; corners draws the strongest local maxima of
// the minimal eigenvalue of the gradient covariance.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "files.h"
#include "filter_run.h"
#include "options.h"

namespace derivi {
namespace {

// Formats the value itself with %g, e.g. 250 as "250" and 0.5 as "0.5", so messages show defaulted
// thresholds as well as typed ones.
std::string numberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Builds 16-bit x and y Sobel derivatives of the grey image, then hands both to the library's
// Canny with the two thresholds.
int runCanny(const Invocation& inv) {
  const double low = inv.number("--low", 100.0);
  const double high = inv.number("--high", 250.0);
  const int ksize = inv.choice("--ksize", 3, {3, 5, 7});
  // These checks run before the image is read. The library's own refusal of the thresholds is
  // still mapped to a message further down.
  if (low < 0) throw UsageError("--low " + inv.text("--low") + ": must be at least 0");
  if (high < low) {
    throw UsageError("--high " + numberText(high) + " is below --low " + numberText(low));
  }
  const Image src = loadGrey(inv.inputs.front());
  Signed16 dx = makeSigned16(src.width, src.height);
  Signed16 dy = makeSigned16(src.width, src.height);
  // Axis 0 makes a state with order 1 along x and fills dx; axis 1 does the same along y into dy.
  // A fresh state is made each time because the orders are fixed when it is made.
  for (int axis = 0; axis < 2; ++axis) {
    ConvState state;
    require(ruxiSobelInitAlloc(src.width, ruxType8u, ksize, 0, axis == 0, axis == 1, &state.p),
            "ruxiSobelInitAlloc");
    // Runs the Sobel strip by strip over the whole image into the derivative for this axis. The
    // third field is half the kernel size: 1, 2 or 3 for K = 3, 5 or 7.
    runStrips({ruxiSobel_8u16s_C1R, "ruxiSobel_8u16s_C1R", ksize / 2, nullptr}, state.p, src,
              axis == 0 ? dx : dy, 0);
  }
  const RuxiSize roi{src.width, src.height};
  int bytes = 0;
  // Canny needs a scratch buffer whose size the library reports for this image.
  require(ruxiCannyGetSize(roi, &bytes), "ruxiCannyGetSize");
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  Image edges = makeImage(src.width, src.height, 1);
  require(
      ruxiCanny_16s8u_C1R(dx.data(), dx.step(), dy.data(), dy.step(), edges.data(), edges.step(),
                          roi, static_cast<float>(low), static_cast<float>(high), buffer.data()),
      "ruxiCanny_16s8u_C1R",
      {{ruxStatusBadArg,
        "--low " + numberText(low) + " --high " + numberText(high) + ": need 0 <= low <= high"}});
  // Every nonzero output pixel counts as an edge pixel.
  const size_t marked = static_cast<size_t>(
      std::count_if(edges.pixels.begin(), edges.pixels.end(), [](uint8_t v) { return v != 0; }));
  saveImage(inv.out, edges);
  std::printf("%zu edge pixels, thresholds %g..%g, ksize %d\n", marked, low, high, ksize);
  return 0;
}

const Command kCanny(
    "canny", "features", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "Canny edges (255 on an edge, else 0) from Sobel derivatives of size K",
    "The input is read as grey (RGB turned grey by BT.601 luma). The gradient magnitude is "
    "|dx| + |dy| (L1). Pixels at or below LOW are never edges; pixels above HIGH that are local "
    "maxima along their gradient start edges, which continue through local maxima above LOW.",
    {{"--low", OptionKind::Value, "LOW", "lower threshold, at least 0 (default 100)"},
     {"--high", OptionKind::Value, "HIGH", "upper threshold, at least LOW (default 250)"},
     {"--ksize", OptionKind::Value, "K", "Sobel kernel size: 3, 5 or 7 (default 3)"}},
    "derivi canny photo.png photo-edges.png --low 200 --high 600 --ksize 5", runCanny);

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
      // The negated test also skips NaN, since NaN fails every comparison.
      if (!(v > 0.0f)) continue;
      bool peak = true;
      for (int j = std::max(0, y - 2); peak && j <= std::min(height - 1, y + 2); ++j) {
        for (int i = std::max(0, x - 2); i <= std::min(width - 1, x + 2); ++i) {
          const float w = map[static_cast<size_t>(j) * width + i];
          // Ties go to the pixel earlier in raster order: an equal value above, or to the left on
          // the same row, disqualifies this one. Example: equal 7s at (4, 2) and (5, 2) keep only
          // (4, 2).
          if (w > v || (w == v && (j < y || (j == y && i < x)))) {
            peak = false;
            // break leaves only this row; the peak test in the outer loop condition stops the
            // remaining rows.
            break;
          }
        }
      }
      if (peak) found.push_back({v, x, y});
    }
  }
  // The sort is stable, so equal strengths keep their raster order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Corner& a, const Corner& b) { return a.strength > b.strength; });
  // A count of 0 empties the list.
  if (found.size() > count) found.resize(count);
  return found;
}

int runCorners(const Invocation& inv) {
  const int block = inv.choice("--block", 3, {3, 5, 7});
  const int ksize = inv.choice("--ksize", 3, {3, 5, 7});
  const int top = inv.integer("--top", 50, 0, 1000000);
  const Image src = loadGrey(inv.inputs.front());
  int bytes = 0;
  // The buffer size depends on the width, aperture and block, the same values the eigenvalue call
  // receives.
  require(ruxiMinEigenValGetSize(src.width, ksize, block, &bytes), "ruxiMinEigenValGetSize");
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  std::vector<float> map(static_cast<size_t>(src.width) * src.height);
  // 4 * width is the byte stride of the packed float map.
  require(ruxiMinEigenVal_8u32f_C1R(src.data(), src.step(), map.data(), 4 * src.width,
                                    RuxiSize{src.width, src.height}, ksize, block, buffer.data()),
          "ruxiMinEigenVal_8u32f_C1R");

  const std::vector<Corner> corners =
      strongestCorners(map, src.width, src.height, static_cast<size_t>(top));
  // Grey is copied into all three channels so that the crosses can be drawn in colour.
  Image picture = makeImage(src.width, src.height, 3);
  for (size_t i = 0; i < src.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) picture.pixels[3 * i + c] = src.pixels[i];
  }
  // Each corner gets a horizontal and a vertical arm of 7 pixels centred on it. Points off the
  // image are skipped, so crosses near the sides are cut short.
  for (const Corner& corner : corners) {
    for (int d = -3; d <= 3; ++d) {
      const int points[2][2] = {{corner.x + d, corner.y}, {corner.x, corner.y + d}};
      for (const auto& p : points) {
        if (p[0] < 0 || p[1] < 0 || p[0] >= src.width || p[1] >= src.height) continue;
        uint8_t* px = &picture.pixels[3 * (static_cast<size_t>(p[1]) * src.width + p[0])];
        // The channel values 255, 0, 0 are red when the three channels are read as RGB.
        px[0] = 255;
        px[1] = 0;
        px[2] = 0;
      }
    }
  }
  OutputFile out(inv.out);
  writeImage(out, picture);
  std::unique_ptr<OutputFile> mapOut;
  if (inv.has("--map")) {
    // The floor of 1e-30 avoids dividing by zero when no value is positive; negative values then
    // clamp to 0. Example: largest 0.02 and value 0.01 give 127 after truncation.
    const float largest = std::max(1e-30f, *std::max_element(map.begin(), map.end()));
    Image scaled = makeImage(src.width, src.height, 1);
    for (size_t i = 0; i < map.size(); ++i) {
      scaled.pixels[i] = static_cast<uint8_t>(std::clamp(map[i] / largest, 0.0f, 1.0f) * 255.0f);
    }
    // mapOut is made only with --map and otherwise stays null; that null pointer is still passed
    // to commitAll along with the picture.
    mapOut = std::make_unique<OutputFile>(inv.text("--map"));
    writeImage(*mapOut, scaled);
  }
  // Both images are written before commitAll is called on them together.
  commitAll({&out, mapOut.get()});
  std::printf("wrote %s (%s), %zu corners, block %d, ksize %d\n", inv.out.c_str(),
              dims(picture.width, picture.height).c_str(), corners.size(), block, ksize);
  if (mapOut) std::printf("wrote %s (the map, largest value at 255)\n", inv.text("--map").c_str());
  if (!corners.empty()) {
    std::printf("strongest (%d, %d) %g\n", corners[0].x, corners[0].y, corners[0].strength);
  }
  return 0;
}

const Command kCorners(
    "corners", "features", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "the N strongest corners by minimal eigenvalue, drawn as red crosses on the picture",
    "The input is read as grey (RGB turned grey by BT.601 luma). Per pixel the smaller "
    "eigenvalue of the gradient covariance over a B x B block, from Sobel derivatives of size "
    "K, borders replicated; corners are its local maxima over 5 x 5 pixels, strongest first, "
    "printed as (x, y).",
    {{"--block", OptionKind::Value, "B", "block size: 3, 5 or 7 (default 3)"},
     {"--ksize", OptionKind::Value, "K", "Sobel aperture: 3, 5 or 7 (default 3)"},
     {"--top", OptionKind::Value, "N", "corners drawn, 0 to 1000000 (default 50)"},
     {"--map", OptionKind::OutputImage, "FILE",
      "also write the eigenvalue map, scaled so that its largest value is 255 (default: not "
      "written)"}},
    "derivi corners photo.png photo-corners.png --top 20 --map photo-map.png", runCorners);

}  // namespace
}  // namespace derivi
