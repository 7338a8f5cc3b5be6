// SPDX-License-Identifier: BSD-3-Clause
// derivi absdiff: |A - B| of two grey images of the same size, B optionally
// moved to the right first. Without B it compares A with itself moved a few
// pixels to the right, which outlines A's vertical edges.
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

Image shiftedRight(const Image& image, int by) {
  Image out = image;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.row(y)[x] = image.row(y)[x < by ? 0 : x - by];
  }
  return out;
}

int runAbsDiff(const Invocation& inv) {
  const bool twoInputs = inv.inputs.size() == 2;
  const int shift = inv.integer("--shift", twoInputs ? 0 : 3, 0, kMaxSide);
  const Image a = loadGrey(inv.inputs[0]);
  const Image b = shiftedRight(twoInputs ? loadGrey(inv.inputs[1]) : a, shift);
  if (a.width != b.width || a.height != b.height) {
    throw Failure("A " + inv.inputs[0] + " is " + dims(a.width, a.height) + " but B " +
                  inv.inputs[1] + " is " + dims(b.width, b.height));
  }
  Image diff = makeImage(a.width, a.height, 1);
  require(ruxiAbsDiff_8u_C1R(a.data(), a.step(), b.data(), b.step(), diff.data(), diff.step(),
                             RuxiSize{a.width, a.height}),
          "ruxiAbsDiff_8u_C1R");
  saveImage(inv.out, diff);
  if (shift != 0) std::printf("B moved %d pixels to the right\n", shift);
  return 0;
}

const Command kAbsDiff(
    "absdiff", "absdiff", "[A [B [OUT]]]", 2, OutputKind::Image,
    "absolute difference |A - B| of two images of the same size",
    "Images are read as grey (RGB turned grey by BT.601 luma). B is first moved DX pixels to "
    "the right, its first column repeated. Without B, B is A moved 3 pixels, so the picture "
    "outlines A's vertical edges.",
    {{"--shift", OptionKind::Value, "DX",
      "how far B is moved to the right, at least 0 (default 0; 3 without B)"}},
    "derivi absdiff before.png after.png changes.png", runAbsDiff);

}  // namespace
}  // namespace derivi
