// derivi absdiff: |A - B| of two grey images of the same size. With no
// inputs it compares the sample photograph with itself shifted three pixels
// to the right, which outlines its vertical edges.
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

Image shiftedRight(const Image& image, int by) {
  Image out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int from = x < by ? 0 : x - by;
      out.pixels[static_cast<size_t>(y) * image.width + x] =
          image.pixels[static_cast<size_t>(y) * image.width + from];
    }
  }
  return out;
}

int runAbsDiff(const Args& args) {
  Image a, b;
  std::string out = "absdiff.png";
  if (args.size() == 3) {
    a = toGrey(readImage(args[0]));
    b = toGrey(readImage(args[1]));
    out = args[2];
  } else if (args.size() <= 1) {
    a = toGrey(sampleImage());
    b = shiftedRight(a, 3);
    if (args.size() == 1) out = args[0];
  } else {
    throw UsageError("expects A B OUT, or just OUT for the sample");
  }
  if (a.width != b.width || a.height != b.height) {
    throw std::runtime_error("A is " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                             " but B is " + std::to_string(b.width) + "x" +
                             std::to_string(b.height));
  }
  Image diff = makeImage(a.width, a.height, 1);
  require(ruxiAbsDiff_8u_C1R(a.data(), a.step(), b.data(), b.step(), diff.data(), diff.step(),
                             RuxiSize{a.width, a.height}),
          "ruxiAbsDiff_8u_C1R");
  writeImage(out, diff);
  std::printf("wrote %s (%dx%d)\n", out.c_str(), diff.width, diff.height);
  return 0;
}

const Command kAbsDiff("absdiff", "[A B] [OUT]", "absolute difference |A - B| of two images",
                       runAbsDiff);

}  // namespace
}  // namespace derivi
