// SPDX-License-Identifier: BSD-3-Clause
// derivi accumulate: a background model over a sequence of grey frames.
// Each frame updates a float running average, avg += (frame - avg) x alpha;
// by default alpha is 1/k for the k-th frame, which makes the result the
// plain mean of all frames, and --alpha A gives an exponential running
// average that forgets old frames. The model is written, rounded, as an
// 8-bit image.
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

int runAccumulate(const Invocation& inv) {
  const double alphaGiven = inv.number("--alpha", 0.0);
  if (inv.has("--alpha") && !(alphaGiven > 0.0 && alphaGiven <= 1.0)) {
    throw UsageError("--alpha must be above 0 and at most 1, not " + inv.text("--alpha"));
  }
  const std::vector<Image> frames = loadFrames(inv.inputs, 10);
  const int w = frames[0].width, h = frames[0].height;
  const int accStep = w * static_cast<int>(sizeof(Rux32f));
  std::vector<Rux32f> model(static_cast<size_t>(w) * h, 0.0f);
  const RuxiSize roi{w, h};
  // The first frame starts the model as it is.
  require(ruxiAdd_8u32f_C1IR(frames[0].data(), frames[0].step(), model.data(), accStep, roi),
          "ruxiAdd_8u32f_C1IR");
  for (size_t k = 1; k < frames.size(); ++k) {
    const float alpha =
        inv.has("--alpha") ? static_cast<float>(alphaGiven) : 1.0f / static_cast<float>(k + 1);
    require(ruxiAddWeighted_8u32f_C1IR(frames[k].data(), frames[k].step(), model.data(), accStep,
                                       roi, alpha),
            "ruxiAddWeighted_8u32f_C1IR");
  }
  Image result = makeImage(w, h, 1);
  for (size_t i = 0; i < model.size(); ++i) {
    const float v = std::nearbyint(model[i]);
    result.pixels[i] = static_cast<uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
  }
  saveImage(inv.out, result);
  std::printf("%s of %zu frames\n", inv.has("--alpha") ? "running average" : "mean", frames.size());
  return 0;
}

const Command kAccumulate(
    "accumulate", "accumulators", "[FRAME...]", kFrames, OutputKind::Image,
    "background model of frames: their mean, or a running average with --alpha",
    "Frames are read as grey (RGB turned grey by BT.601 luma) and must share one size. Each "
    "frame after the first updates avg += (frame - avg) x alpha in float; the model is "
    "written rounded to 8 bits. Without frames the model is made of 10 frames of the sample "
    "with a bright square sliding across. The output comes with --out, since every "
    "argument is a frame.",
    {{"--out", OptionKind::OutputImage, "OUT",
      "the output image (default: the first frame's name with .accumulate.png, in the current "
      "folder)"},
     {"--alpha", OptionKind::Value, "A",
      "weight of each new frame, above 0 and at most 1 (default 1/k for the k-th frame: the "
      "mean)"}},
    "derivi accumulate frame1.png frame2.png frame3.png --out background.png", runAccumulate);

}  // namespace
}  // namespace derivi
