// SPDX-License-Identifier: BSD-3-Clause
// derivi norm: the infinity, L1 or L2 norm of an image, of the difference of
// two images, or the relative difference norm, over the pixels a mask
// selects (every pixel without --mask). Grey images are measured as they
// are; with --coi N one channel of an RGB image is measured instead.
#include <algorithm>
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

using OneC1 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, RuxiSize, Rux64f*);
using OneC3 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, RuxiSize, int, Rux64f*);
using TwoC1 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, const Rux8u*, int, RuxiSize,
                            Rux64f*);
using TwoC3 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, const Rux8u*, int, RuxiSize, int,
                            Rux64f*);

// The functions of one norm kind, with their names for the output.
struct Kind {
  // Members are in the same order as `names`, so index 0 norm, 1 normC3, 2 diff, 3 diffC3, 4 rel
  // and 5 relC3 pair each function with its name.
  OneC1 norm;
  OneC3 normC3;
  TwoC1 diff;
  TwoC3 diffC3;
  TwoC1 rel;
  TwoC3 relC3;
  const char* names[6];
};

// Rows are in the order inf, l1, l2, matching the word list given to --type, whose returned index
// picks the row.
const Kind kKinds[] = {
    {ruxiNorm_Inf_8u_C1MR,
     ruxiNorm_Inf_8u_C3CMR,
     ruxiNormDiff_Inf_8u_C1MR,
     ruxiNormDiff_Inf_8u_C3CMR,
     ruxiNormRel_Inf_8u_C1MR,
     ruxiNormRel_Inf_8u_C3CMR,
     {"ruxiNorm_Inf_8u_C1MR", "ruxiNorm_Inf_8u_C3CMR", "ruxiNormDiff_Inf_8u_C1MR",
      "ruxiNormDiff_Inf_8u_C3CMR", "ruxiNormRel_Inf_8u_C1MR", "ruxiNormRel_Inf_8u_C3CMR"}},
    {ruxiNorm_L1_8u_C1MR,
     ruxiNorm_L1_8u_C3CMR,
     ruxiNormDiff_L1_8u_C1MR,
     ruxiNormDiff_L1_8u_C3CMR,
     ruxiNormRel_L1_8u_C1MR,
     ruxiNormRel_L1_8u_C3CMR,
     {"ruxiNorm_L1_8u_C1MR", "ruxiNorm_L1_8u_C3CMR", "ruxiNormDiff_L1_8u_C1MR",
      "ruxiNormDiff_L1_8u_C3CMR", "ruxiNormRel_L1_8u_C1MR", "ruxiNormRel_L1_8u_C3CMR"}},
    {ruxiNorm_L2_8u_C1MR,
     ruxiNorm_L2_8u_C3CMR,
     ruxiNormDiff_L2_8u_C1MR,
     ruxiNormDiff_L2_8u_C3CMR,
     ruxiNormRel_L2_8u_C1MR,
     ruxiNormRel_L2_8u_C3CMR,
     {"ruxiNorm_L2_8u_C1MR", "ruxiNorm_L2_8u_C3CMR", "ruxiNormDiff_L2_8u_C1MR",
      "ruxiNormDiff_L2_8u_C3CMR", "ruxiNormRel_L2_8u_C1MR", "ruxiNormRel_L2_8u_C3CMR"}},
};

// Grey images stay grey; with a channel of interest the image must be RGB.
Image prepare(const std::string& path, bool rgb) {
  // Without a channel of interest the image is loaded grey. With one it keeps its channels, and a
  // grey file is refused.
  if (!rgb) return loadGrey(path);
  Image image = loadImage(path);
  if (image.channels != 3) throw UsageError("--coi needs RGB images; " + path + " is grey");
  return image;
}

// The message reports b's size against a's, so callers pass the file being checked as b.
void requireSameSize(const Image& a, const Image& b, const std::string& what) {
  if (a.width != b.width || a.height != b.height) {
    throw Failure(what + " is " + dims(b.width, b.height) + " but A is " + dims(a.width, a.height));
  }
}

int runNorm(const Invocation& inv) {
  const Kind& kind = kKinds[inv.keyword("--type", "l2", {"inf", "l1", "l2"})];
  // The default 0 stands for no channel chosen; a given value must be 1 to 3.
  const int coi = inv.integer("--coi", 0, 1, 3);
  const bool relative = inv.has("--relative");
  const bool two = inv.inputs.size() == 2;
  // --relative divides by the norm of B, so it needs a second image.
  if (relative && !two) throw UsageError("--relative needs two images, A and B");

  const bool c3 = coi != 0;
  const Image a = prepare(inv.inputs[0], c3);
  Image b;
  if (two) {
    b = prepare(inv.inputs[1], c3);
    requireSameSize(a, b, "B " + inv.inputs[1]);
  }
  // Without --mask every pixel is set to 255, so every pixel counts.
  Image mask = makeImage(a.width, a.height, 1);
  if (inv.has("--mask")) {
    // The loaded mask replaces the made one; only its nonzero pixels select.
    mask = loadGrey(inv.text("--mask"));
    requireSameSize(a, mask, "the mask " + inv.text("--mask"));
  } else {
    std::fill(mask.pixels.begin(), mask.pixels.end(), uint8_t{255});
  }

  const RuxiSize roi{a.width, a.height};
  Rux64f value = 0.0;
  // Two images add 2, or 4 with --relative, and a channel of interest adds 1. For example, two
  // images with --relative and --coi 2 give 5, which runs relC3 in the default branch.
  const int which = (two ? (relative ? 4 : 2) : 0) + (c3 ? 1 : 0);
  const char* name = kind.names[which];
  RuxStatus status = ruxStatusOk;
  // The cases follow the same index as `names`, so the name printed is the function called.
  switch (which) {
    case 0:
      status = kind.norm(a.data(), a.step(), mask.data(), mask.step(), roi, &value);
      break;
    case 1:
      status = kind.normC3(a.data(), a.step(), mask.data(), mask.step(), roi, coi, &value);
      break;
    case 2:
      status =
          kind.diff(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(), roi, &value);
      break;
    case 3:
      status = kind.diffC3(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(), roi,
                           coi, &value);
      break;
    case 4:
      status =
          kind.rel(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(), roi, &value);
      break;
    default:
      status = kind.relC3(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(), roi,
                          coi, &value);
      break;
  }
  require(status, name);
  // %.17g prints enough digits for the double to read back unchanged.
  std::printf("%s: %.17g\n", name, value);
  return 0;
}

const Command kNorm(
    "norm", "norms", "[A [B]]", 2, OutputKind::None,
    "norm of A, of A - B, or of A - B relative to B (--relative), over a mask",
    "With v the pixel value of A, or A - B: inf is max |v|, l1 the sum of |v|, l2 the square "
    "root of the sum of v^2; relative divides by the same norm of B (times 2^52 when that is "
    "0). Images are read as grey (RGB turned grey by BT.601 luma) unless --coi picks a channel. "
    "8-bit results are exact; an empty selection gives 0.",
    {{"--type", OptionKind::Value, "T", "inf, l1 or l2 (default l2)"},
     {"--relative", OptionKind::Switch, "", "the norm of A - B relative to B (default: off)"},
     {"--mask", OptionKind::InputImage, "M",
      "an image of the same size; only pixels where it is nonzero count (default: every pixel)"},
     {"--coi", OptionKind::Value, "N",
      "measure channel N of RGB images: 1 red, 2 green, 3 blue (default: grey images)"}},
    "derivi norm before.png after.png --type l1 --mask region.png", runNorm);

}  // namespace
}  // namespace derivi
