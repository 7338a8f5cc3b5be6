// derivi motion: a motion-history picture from a sequence of frames. Each
// frame's silhouette marks the pixels that changed by more than a threshold
// since the previous frame; the history is updated with the frame number as
// timestamp and drawn with the latest motion brightest, motion older than
// the duration black. With no frames it animates a square sliding over the
// sample photograph.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// The sample with a bright square that moves 6 pixels per frame.
std::vector<Image> sampleFrames(int count) {
  const Image base = toGrey(sampleImage());
  std::vector<Image> frames;
  for (int k = 0; k < count; ++k) {
    Image f = base;
    const int x0 = 40 + 6 * k, y0 = base.height / 2 - 30;
    for (int y = y0; y < y0 + 60 && y < f.height; ++y)
      for (int x = x0; x < x0 + 60 && x < f.width; ++x)
        f.pixels[static_cast<size_t>(y) * f.width + x] = 255;
    frames.push_back(f);
  }
  return frames;
}

float parseNumber(const std::string& text, const char* what) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') {
    throw UsageError(std::string("bad ") + what + ": " + text);
  }
  return v;
}

int runMotion(const Args& argsIn) {
  Args args = argsIn;
  const std::string out = takeOption(args, "--out", "motion.png");
  const float duration = parseNumber(takeOption(args, "--duration", "5"), "duration");
  const int threshold =
      static_cast<int>(parseNumber(takeOption(args, "--threshold", "30"), "threshold"));
  std::vector<Image> frames;
  if (args.empty()) {
    frames = sampleFrames(10);
  } else if (args.size() >= 2) {
    for (const std::string& path : args) frames.push_back(toGrey(readImage(path)));
  } else {
    throw UsageError("needs at least two frames (or none for the sample)");
  }
  const int w = frames[0].width, h = frames[0].height;
  for (const Image& f : frames) {
    if (f.width != w || f.height != h) throw std::runtime_error("frames differ in size");
  }
  const RuxiSize roi{w, h};
  const size_t pixels = static_cast<size_t>(w) * h;
  std::vector<float> history(pixels, 0.0f);
  Image silhouette = makeImage(w, h, 1);
  float timestamp = 0;
  for (size_t k = 1; k < frames.size(); ++k) {
    require(ruxiAbsDiff_8u_C1R(frames[k - 1].data(), w, frames[k].data(), w, silhouette.data(),
                               w, roi),
            "ruxiAbsDiff_8u_C1R");
    for (uint8_t& v : silhouette.pixels) v = v > threshold ? 1 : 0;
    timestamp = static_cast<float>(k);
    require(ruxiUpdateMotionHistory_8u32f_C1IR(silhouette.data(), w, history.data(),
                                               w * static_cast<int>(sizeof(float)), roi,
                                               timestamp, duration),
            "ruxiUpdateMotionHistory_8u32f_C1IR");
  }
  // Brightness falls linearly from 255 at the last frame to 0 at the oldest
  // moment the history still keeps.
  Image picture = makeImage(w, h, 1);
  const float oldest = timestamp - duration;
  for (size_t i = 0; i < pixels; ++i) {
    const float m = history[i];
    float level = 0;
    if (m != 0.0f) level = duration > 0 ? 255.0f * (m - oldest) / duration : 255.0f;
    picture.pixels[i] = static_cast<uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level + 0.5f));
  }
  writeImage(out, picture);
  std::printf("wrote %s (%dx%d, %zu frames, duration %g)\n", out.c_str(), w, h, frames.size(),
              static_cast<double>(duration));
  return 0;
}

const Command kMotion("motion", "[FRAME...] [--out OUT] [--duration D] [--threshold T]",
                      "motion-history picture of frame differences", runMotion);

}  // namespace
}  // namespace derivi
