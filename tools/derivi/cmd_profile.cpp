// derivi profile: the pixels along the line between two points, as CSV with
// one row per sample (grey: sample,value; colour: sample,r,g,b).
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

RuxiPoint parsePoint(const std::string& text) {
  int x = 0, y = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) != 2) {
    throw UsageError("a point is X,Y, not " + text);
  }
  return {x, y};
}

int runProfile(const Args& args) {
  if (args.size() != 3) throw UsageError("expects IMAGE X1,Y1 X2,Y2");
  const Image image = readImage(args[0]);
  const RuxiPoint a = parsePoint(args[1]), b = parsePoint(args[2]);
  const auto inside = [&](RuxiPoint p) {
    return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
  };
  // Points outside the image are left to the library to reject; they get a
  // one-sample buffer rather than one sized by their distance.
  size_t samples = 1;
  if (inside(a) && inside(b)) {
    const int dx = b.x > a.x ? b.x - a.x : a.x - b.x;
    const int dy = b.y > a.y ? b.y - a.y : a.y - b.y;
    samples = static_cast<size_t>(dx > dy ? dx : dy) + 1;
  }
  std::vector<uint8_t> values(samples * image.channels);
  const RuxiSize roi{image.width, image.height};
  if (image.channels == 3) {
    require(ruxiSampleLine_8u_C3R(image.data(), image.step(), roi, values.data(), a, b),
            "ruxiSampleLine_8u_C3R");
    std::printf("sample,r,g,b\n");
    for (size_t i = 0; i < samples; ++i) {
      std::printf("%zu,%d,%d,%d\n", i, values[3 * i], values[3 * i + 1], values[3 * i + 2]);
    }
  } else {
    require(ruxiSampleLine_8u_C1R(image.data(), image.step(), roi, values.data(), a, b),
            "ruxiSampleLine_8u_C1R");
    std::printf("sample,value\n");
    for (size_t i = 0; i < samples; ++i) std::printf("%zu,%d\n", i, values[i]);
  }
  return 0;
}

const Command kProfile("profile", "IMAGE X1,Y1 X2,Y2",
                       "pixel values along a line as CSV", runProfile);

}  // namespace
}  // namespace derivi
