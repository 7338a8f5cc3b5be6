// derivi accumulate: a background model over a sequence of grey frames.
// Each frame updates a float running average, avg += (frame - avg) x alpha;
// by default alpha is 1/k for the k-th frame, which makes the result the
// plain mean of all frames, and --alpha A gives an exponential running
// average that forgets old frames. The model is written, rounded, as an
// 8-bit image.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

float parseAlpha(const std::string& text) {
  char* end = nullptr;
  const double a = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(a > 0.0 && a <= 1.0)) {
    throw UsageError("--alpha takes a number in (0, 1], not '" + text + "'");
  }
  return static_cast<float>(a);
}

int runAccumulate(const Args& given) {
  Args args = given;
  const std::string alphaText = takeOption(args, "--alpha", "");
  if (args.size() < 2) throw UsageError("expects OUT and at least one FRAME");
  const float fixedAlpha = alphaText.empty() ? 0.0f : parseAlpha(alphaText);
  const std::string out = args[0];

  Image first = toGrey(readImage(args[1]));
  const int w = first.width, h = first.height;
  const int accStep = w * static_cast<int>(sizeof(Rux32f));
  std::vector<Rux32f> model(static_cast<size_t>(w) * h, 0.0f);
  const RuxiSize roi{w, h};
  // The first frame starts the model as it is.
  require(ruxiAdd_8u32f_C1IR(first.data(), first.step(), model.data(), accStep, roi),
          "ruxiAdd_8u32f_C1IR");
  for (size_t k = 2; k < args.size(); ++k) {
    const Image frame = toGrey(readImage(args[k]));
    if (frame.width != w || frame.height != h) {
      throw std::runtime_error(args[k] + " is " + std::to_string(frame.width) + "x" +
                               std::to_string(frame.height) + ", the first frame " +
                               std::to_string(w) + "x" + std::to_string(h));
    }
    const float alpha = fixedAlpha > 0.0f ? fixedAlpha : 1.0f / static_cast<float>(k);
    require(ruxiAddWeighted_8u32f_C1IR(frame.data(), frame.step(), model.data(), accStep, roi,
                                       alpha),
            "ruxiAddWeighted_8u32f_C1IR");
  }
  Image result = makeImage(w, h, 1);
  for (size_t i = 0; i < model.size(); ++i) {
    const float v = std::nearbyint(model[i]);
    result.pixels[i] = static_cast<uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
  }
  writeImage(out, result);
  std::printf("wrote %s (%dx%d, %s of %zu frames)\n", out.c_str(), w, h,
              fixedAlpha > 0.0f ? "running average" : "mean", args.size() - 1);
  return 0;
}

const Command kAccumulate("accumulate", "OUT FRAME... [--alpha A]",
                          "background model (running average) of frames", runAccumulate);

}  // namespace
}  // namespace derivi
