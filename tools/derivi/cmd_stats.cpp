// derivi stats: mean, standard deviation, minimum and maximum with their
// first locations of a grey image, or of each channel (or the one chosen
// with --coi) of an RGB image, optionally only where a mask image is
// nonzero.
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// Accepts only "1", "2" or "3" and returns that 1-based channel number.
int parseCoi(const std::string& text) {
  if (text == "1" || text == "2" || text == "3") return text[0] - '0';
  throw UsageError("--coi takes 1, 2 or 3, not '" + text + "'");
}

// One channel's figures (coi 0: a grey image).
void report(const Image& image, const Image* mask, int coi) {
  // Four branches, one per combination of grey or coi and mask or no mask. Each branch makes a
  // mean and standard deviation call and then a minimum and maximum call on the same region.
  const RuxiSize roi{image.width, image.height};
  Rux64f mean = 0, stdDev = 0;
  Rux32f minVal = 0, maxVal = 0;
  RuxiPoint minAt{}, maxAt{};
  // `coi` 0 means a one-channel image. A nonzero `coi` selects the C3 calls with that channel.
  if (coi == 0 && mask == nullptr) {
    require(ruxiMean_StdDev_8u_C1R(image.data(), image.step(), roi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C1R");
    require(ruxiMinMaxIndx_8u_C1R(image.data(), image.step(), roi, &minVal, &maxVal, &minAt,
                                  &maxAt),
            "ruxiMinMaxIndx_8u_C1R");
  } else if (coi == 0) {
    require(ruxiMean_StdDev_8u_C1MR(image.data(), image.step(), mask->data(), mask->step(),
                                    roi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C1MR");
    require(ruxiMinMaxIndx_8u_C1MR(image.data(), image.step(), mask->data(), mask->step(), roi,
                                   &minVal, &maxVal, &minAt, &maxAt),
            "ruxiMinMaxIndx_8u_C1MR");
  } else if (mask == nullptr) {
    require(ruxiMean_StdDev_8u_C3CR(image.data(), image.step(), roi, coi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C3CR");
    require(ruxiMinMaxIndx_8u_C3CR(image.data(), image.step(), roi, coi, &minVal, &maxVal,
                                   &minAt, &maxAt),
            "ruxiMinMaxIndx_8u_C3CR");
  } else {
    require(ruxiMean_StdDev_8u_C3CMR(image.data(), image.step(), mask->data(), mask->step(),
                                     roi, coi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C3CMR");
    require(ruxiMinMaxIndx_8u_C3CMR(image.data(), image.step(), mask->data(), mask->step(),
                                    roi, coi, &minVal, &maxVal, &minAt, &maxAt),
            "ruxiMinMaxIndx_8u_C3CMR");
  }
  // The channel line is printed only for RGB, so grey output starts directly with the mean.
  if (coi != 0) std::printf("channel    %d\n", coi);
  std::printf("mean       %.4f\n", mean);
  std::printf("std dev    %.4f\n", stdDev);
  // The locations are the first positions the library reports for each extreme.
  std::printf("minimum    %g at (%d, %d)\n", minVal, minAt.x, minAt.y);
  std::printf("maximum    %g at (%d, %d)\n", maxVal, maxAt.x, maxAt.y);
}

int runStats(const Args& given) {
  Args args = given;
  const std::string maskPath = takeOption(args, "--mask", "");
  const std::string coiText = takeOption(args, "--coi", "");
  // Takes at most one positional argument, and "sample" is used when none is given.
  if (args.size() > 1) throw UsageError("expects one IMAGE");
  const std::string path = args.empty() ? "sample" : args[0];
  const Image image = readImage(path);
  // The `--coi` text is only checked for being present here. Its value is parsed later, at the
  // report call.
  if (!coiText.empty() && image.channels != 3) {
    throw UsageError("--coi needs an RGB image");
  }
  Image mask;
  if (!maskPath.empty()) {
    // The mask is reduced to grey and must match the image's width and height.
    mask = toGrey(readImage(maskPath));
    if (mask.width != image.width || mask.height != image.height) {
      throw std::runtime_error("the mask is " + std::to_string(mask.width) + "x" +
                               std::to_string(mask.height) + " but the image is " +
                               std::to_string(image.width) + "x" +
                               std::to_string(image.height));
    }
  }
  std::printf("image      %s (%dx%d, %s)%s\n", path.c_str(), image.width, image.height,
              image.channels == 3 ? "RGB" : "grey",
              maskPath.empty() ? "" : (", mask " + maskPath).c_str());
  // A null pointer tells report to use the unmasked calls.
  const Image* m = maskPath.empty() ? nullptr : &mask;
  // A one-channel image is reported once as coi 0. Otherwise either the chosen channel is
  // reported, or channels 1 to 3 in turn.
  if (image.channels == 1) {
    report(image, m, 0);
  } else if (!coiText.empty()) {
    report(image, m, parseCoi(coiText));
  } else {
    for (int coi = 1; coi <= 3; ++coi) report(image, m, coi);
  }
  return 0;
}

const Command kStats("stats", "[IMAGE] [--mask M] [--coi N]",
                     "mean, std dev, minimum and maximum with locations", runStats);

}  // namespace
}  // namespace derivi
