// derivi norm: the infinity, L1 or L2 norm of an image, of the difference
// of two images, or the relative difference norm, over the pixels a mask
// selects (every pixel without --mask). Grey images are measured as they
// are; with --coi N one channel of an RGB image is measured instead.
#include <algorithm>
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// Removes only the first occurrence of `flag` and reports whether there was one. A repeated
// `--relative` leaves a copy behind, which the leftover check in runNorm then rejects as an
// unknown option.
bool takeFlag(Args& args, const std::string& flag) {
  const auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

using OneC1 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, RuxiSize, Rux64f*);
using OneC3 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, RuxiSize, int, Rux64f*);
using TwoC1 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, const Rux8u*, int,
                            RuxiSize, Rux64f*);
using TwoC3 = RuxStatus (*)(const Rux8u*, int, const Rux8u*, int, const Rux8u*, int,
                            RuxiSize, int, Rux64f*);

// The functions of one norm kind, with their names for the output.
struct Kind {
  const char* option;
  OneC1 norm;
  OneC3 normC3;
  TwoC1 diff;
  TwoC3 diffC3;
  TwoC1 rel;
  TwoC3 relC3;
  // Indexed by the `which` value that runNorm computes: 0 norm, 1 normC3, 2 diff, 3 diffC3, 4 rel,
  // 5 relC3. The order must match the function fields above so that the printed name matches the
  // function that was called.
  const char* names[6];
};

// One entry per `--type` value. kindNamed searches this table, so adding an entry here is enough
// to add a norm kind.
const Kind kKinds[] = {
    {"inf",
     ruxiNorm_Inf_8u_C1MR,
     ruxiNorm_Inf_8u_C3CMR,
     ruxiNormDiff_Inf_8u_C1MR,
     ruxiNormDiff_Inf_8u_C3CMR,
     ruxiNormRel_Inf_8u_C1MR,
     ruxiNormRel_Inf_8u_C3CMR,
     {"ruxiNorm_Inf_8u_C1MR", "ruxiNorm_Inf_8u_C3CMR", "ruxiNormDiff_Inf_8u_C1MR",
      "ruxiNormDiff_Inf_8u_C3CMR", "ruxiNormRel_Inf_8u_C1MR", "ruxiNormRel_Inf_8u_C3CMR"}},
    {"l1",
     ruxiNorm_L1_8u_C1MR,
     ruxiNorm_L1_8u_C3CMR,
     ruxiNormDiff_L1_8u_C1MR,
     ruxiNormDiff_L1_8u_C3CMR,
     ruxiNormRel_L1_8u_C1MR,
     ruxiNormRel_L1_8u_C3CMR,
     {"ruxiNorm_L1_8u_C1MR", "ruxiNorm_L1_8u_C3CMR", "ruxiNormDiff_L1_8u_C1MR",
      "ruxiNormDiff_L1_8u_C3CMR", "ruxiNormRel_L1_8u_C1MR", "ruxiNormRel_L1_8u_C3CMR"}},
    {"l2",
     ruxiNorm_L2_8u_C1MR,
     ruxiNorm_L2_8u_C3CMR,
     ruxiNormDiff_L2_8u_C1MR,
     ruxiNormDiff_L2_8u_C3CMR,
     ruxiNormRel_L2_8u_C1MR,
     ruxiNormRel_L2_8u_C3CMR,
     {"ruxiNorm_L2_8u_C1MR", "ruxiNorm_L2_8u_C3CMR", "ruxiNormDiff_L2_8u_C1MR",
      "ruxiNormDiff_L2_8u_C3CMR", "ruxiNormRel_L2_8u_C1MR", "ruxiNormRel_L2_8u_C3CMR"}},
};

// The match is exact and case-sensitive, so "L2" is rejected with a UsageError.
const Kind& kindNamed(const std::string& option) {
  for (const Kind& k : kKinds) {
    if (option == k.option) return k;
  }
  throw UsageError("--type must be inf, l1 or l2, not '" + option + "'");
}

// Accepts only the single characters 1 to 3 and returns that 1-based channel number, so "01" and
// "4" both throw.
int coiNamed(const std::string& text) {
  if (text == "1" || text == "2" || text == "3") return text[0] - '0';
  throw UsageError("--coi must be 1, 2 or 3, not '" + text + "'");
}

// Grey images stay grey; with a channel of interest the image must be RGB.
Image prepare(const std::string& path, bool rgb) {
  Image image = readImage(path);
  // Without `--coi`, even an RGB file is reduced to grey and measured as one channel.
  if (!rgb) return toGrey(image);
  // With a channel of interest, a grey file is rejected rather than expanded to three channels.
  if (image.channels != 3) throw std::runtime_error(path + " is not an RGB image");
  return image;
}

// Only width and height are compared. `what` names the second image in the message, and A is
// always the reference.
void requireSameSize(const Image& a, const Image& b, const std::string& what) {
  if (a.width != b.width || a.height != b.height) {
    throw std::runtime_error(what + " is " + std::to_string(b.width) + "x" +
                             std::to_string(b.height) + " but A is " +
                             std::to_string(a.width) + "x" + std::to_string(a.height));
  }
}

int runNorm(const Args& given) {
  Args args = given;
  const Kind& kind = kindNamed(takeOption(args, "--type", "l2"));
  const std::string coiText = takeOption(args, "--coi", "");
  const std::string maskPath = takeOption(args, "--mask", "");
  const bool relative = takeFlag(args, "--relative");
  // Runs after every known option has been taken out, so anything left that starts with '-' is
  // unknown. A lone "-" is still taken as a file name.
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
  }
  if (args.empty() || args.size() > 2) throw UsageError("expects A, or A B");
  if (relative && args.size() != 2) throw UsageError("--relative needs two images");

  const bool c3 = !coiText.empty();
  const int coi = c3 ? coiNamed(coiText) : 0;
  const Image a = prepare(args[0], c3);
  Image b;
  if (args.size() == 2) {
    b = prepare(args[1], c3);
    requireSameSize(a, b, "B");
  }
  // The mask is always one channel, even when A and B are RGB. Without `--mask`, every byte is
  // 255, so every pixel is selected.
  Image mask = makeImage(a.width, a.height, 1);
  if (maskPath.empty()) {
    std::fill(mask.pixels.begin(), mask.pixels.end(), uint8_t{255});
  } else {
    // This replaces the all-255 mask made above with the file read as grey, so its size must match
    // A.
    mask = toGrey(readImage(maskPath));
    requireSameSize(a, mask, "the mask");
  }

  const RuxiSize roi{a.width, a.height};
  Rux64f value = 0.0;
  // Picks the Kind slot. For example, two images with `--relative` and `--coi 2` give 4 + 1 = 5
  // (relC3), two images without `--relative` give 2 (diff), and one grey image gives 0.
  const int which = (args.size() == 1 ? 0 : relative ? 4 : 2) + (c3 ? 1 : 0);
  const char* name = kind.names[which];
  RuxStatus status = ruxStatusOk;
  switch (which) {
    case 0:
      status = kind.norm(a.data(), a.step(), mask.data(), mask.step(), roi, &value);
      break;
    case 1:
      status = kind.normC3(a.data(), a.step(), mask.data(), mask.step(), roi, coi, &value);
      break;
    case 2:
      status = kind.diff(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(),
                         roi, &value);
      break;
    case 3:
      status = kind.diffC3(a.data(), a.step(), b.data(), b.step(), mask.data(),
                           mask.step(), roi, coi, &value);
      break;
    case 4:
      status = kind.rel(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(),
                        roi, &value);
      break;
    // `which` is at most 5, so only relC3 reaches this branch.
    default:
      status = kind.relC3(a.data(), a.step(), b.data(), b.step(), mask.data(), mask.step(),
                          roi, coi, &value);
      break;
  }
  // Throws on any status other than ok, so a value is printed only after a successful call.
  require(status, name);
  // Seventeen significant digits are enough to give back the exact double.
  std::printf("%s: %.17g\n", name, value);
  return 0;
}

// Binds the command name, usage text and summary to runNorm.
const Command kNorm("norm", "A [B] [--mask M] [--coi N] [--type inf|l1|l2] [--relative]",
                    "norm of an image, of A - B, or relative to B, over a mask", runNorm);

}  // namespace
}  // namespace derivi
