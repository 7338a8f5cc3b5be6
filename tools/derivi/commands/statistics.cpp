// SPDX-License-Identifier: BSD-3-Clause
// derivi stats: mean and standard deviation (statistics), minimum and maximum
// with their first locations (minmax) of a grey image, or of each channel
// (or the one chosen with --coi) of an RGB image, optionally only where a
// mask image is nonzero.
#include <cstdio>
#include <string>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

// One channel's figures (coi 0: a grey image).
void report(const Image& image, const Image* mask, int coi) {
  // Grey and RGB images share this size: each call takes the channel layout from its own variant
  // and the row stride from step().
  const RuxiSize roi{image.width, image.height};
  Rux64f mean = 0, stdDev = 0;
  Rux32f minVal = 0, maxVal = 0;
  RuxiPoint minAt{}, maxAt{};
  // The library variant follows from whether a single channel is asked for (coi 0 means a grey
  // image) and whether a mask is given; the C3C variants read only channel coi of interleaved RGB
  // pixels.
  if (coi == 0 && mask == nullptr) {
    require(ruxiMean_StdDev_8u_C1R(image.data(), image.step(), roi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C1R");
    require(
        ruxiMinMaxIndx_8u_C1R(image.data(), image.step(), roi, &minVal, &maxVal, &minAt, &maxAt),
        "ruxiMinMaxIndx_8u_C1R");
  } else if (coi == 0) {
    // The mask is read over the image's ROI, which is why runStats refuses a mask of another size.
    require(ruxiMean_StdDev_8u_C1MR(image.data(), image.step(), mask->data(), mask->step(), roi,
                                    &mean, &stdDev),
            "ruxiMean_StdDev_8u_C1MR");
    require(ruxiMinMaxIndx_8u_C1MR(image.data(), image.step(), mask->data(), mask->step(), roi,
                                   &minVal, &maxVal, &minAt, &maxAt),
            "ruxiMinMaxIndx_8u_C1MR");
  } else if (mask == nullptr) {
    require(ruxiMean_StdDev_8u_C3CR(image.data(), image.step(), roi, coi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C3CR");
    require(ruxiMinMaxIndx_8u_C3CR(image.data(), image.step(), roi, coi, &minVal, &maxVal, &minAt,
                                   &maxAt),
            "ruxiMinMaxIndx_8u_C3CR");
  } else {
    require(ruxiMean_StdDev_8u_C3CMR(image.data(), image.step(), mask->data(), mask->step(), roi,
                                     coi, &mean, &stdDev),
            "ruxiMean_StdDev_8u_C3CMR");
    require(ruxiMinMaxIndx_8u_C3CMR(image.data(), image.step(), mask->data(), mask->step(), roi,
                                    coi, &minVal, &maxVal, &minAt, &maxAt),
            "ruxiMinMaxIndx_8u_C3CMR");
  }
  // The channel line appears only for RGB images, to separate the three blocks when every channel
  // is reported.
  if (coi != 0) std::printf("channel    %d\n", coi);
  std::printf("mean       %.4f\n", mean);
  std::printf("std dev    %.4f\n", stdDev);
  std::printf("minimum    %g at (%d, %d)\n", minVal, minAt.x, minAt.y);
  std::printf("maximum    %g at (%d, %d)\n", maxVal, maxAt.x, maxAt.y);
}

int runStats(const Invocation& inv) {
  // coi stays 0 unless --coi names channel 1 to 3; the branches below read 0 as every channel.
  const int coi = inv.integer("--coi", 0, 1, 3);
  const std::string& path = inv.inputs.front();
  const Image image = loadImage(path);
  // Refused before the mask is loaded, so a wrong --coi fails without reading the mask.
  if (coi != 0 && image.channels != 3) {
    throw UsageError("--coi " + inv.text("--coi") + " needs an RGB image; " + path + " is grey");
  }
  const std::string maskPath = inv.text("--mask");
  Image mask;
  if (!maskPath.empty()) {
    mask = loadGrey(maskPath);
    // report passes the image's size as the ROI of the mask calls, so a mask of another size would
    // have its rows read with the wrong extent.
    if (mask.width != image.width || mask.height != image.height) {
      throw Failure("the mask " + maskPath + " is " + dims(mask.width, mask.height) +
                    " but the image is " + dims(image.width, image.height));
    }
  }
  std::printf("image      %s (%s, %s)%s\n", path.c_str(), dims(image.width, image.height).c_str(),
              image.channels == 3 ? "RGB" : "grey",
              maskPath.empty() ? "" : (", mask " + maskPath).c_str());
  // The pointer refers to mask in this frame, which outlives every report call below.
  const Image* m = maskPath.empty() ? nullptr : &mask;
  if (image.channels == 1) {
    report(image, m, 0);
  } else if (coi != 0) {
    report(image, m, coi);
  } else {
    // Each channel gets its own block, channels in order 1 to 3, each headed by its channel line.
    for (int c = 1; c <= 3; ++c) report(image, m, c);
  }
  return 0;
}

// OutputKind::None fits a command that only prints to standard output and writes no file.
const Command kStats(
    "stats", "statistics", "[IMAGE]", 1, OutputKind::None,
    "mean, standard deviation, minimum and maximum with their first locations",
    "Grey images are measured as they are, RGB images channel by channel. The standard "
    "deviation is the population one (divided by N). Locations are (x, y): x across, y down, "
    "from 0; the first in row order wins. With --mask only pixels where the mask is nonzero "
    "count (a mask that selects nothing gives zeros).",
    {{"--mask", OptionKind::InputImage, "M",
      "an image of the same size; only pixels where it is nonzero count (default: every pixel)"},
     {"--coi", OptionKind::Value, "N",
      "with an RGB image, only channel N: 1 red, 2 green, 3 blue (default: each channel)"}},
    "derivi stats photo.png --mask photo-mask.png", runStats);

}  // namespace
}  // namespace derivi
