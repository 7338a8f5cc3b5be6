// SPDX-License-Identifier: BSD-3-Clause
// derivi motion / orientation / profile: motion history of a frame sequence,
// gradient direction by the fast arctangent, and the pixels along a line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

// Each frame's silhouette marks the pixels that changed by more than the
// threshold since the previous frame; the history is updated with the frame
// number as timestamp and drawn with the latest motion brightest, motion
// older than the duration black.
int runMotion(const Invocation& inv) {
  // A duration of 0 is allowed; only negative values are refused.
  const double duration = inv.number("--duration", 5.0);
  if (duration < 0)
    throw UsageError("--duration must be at least 0, not " + inv.text("--duration"));
  const int threshold = inv.integer("--threshold", 30, 0, 255);
  // Exactly one input is refused. No inputs at all means the sample frames.
  if (inv.inputs.size() == 1) {
    throw UsageError("motion needs at least two frames (or none, for the sample's)");
  }
  const std::vector<Image> frames = loadFrames(inv.inputs, 10);
  // All strides below are w bytes, so the frames are taken as packed one-byte-per-pixel rows of
  // this first frame's size.
  const int w = frames[0].width, h = frames[0].height;
  const RuxiSize roi{w, h};
  const size_t pixels = static_cast<size_t>(w) * h;
  std::vector<float> history(pixels, 0.0f);
  Image silhouette = makeImage(w, h, 1);
  float timestamp = 0;
  for (size_t k = 1; k < frames.size(); ++k) {
    require(
        ruxiAbsDiff_8u_C1R(frames[k - 1].data(), w, frames[k].data(), w, silhouette.data(), w, roi),
        "ruxiAbsDiff_8u_C1R");
    // Turns the difference into a 0/1 silhouette. The test is strict: with threshold 30 a change
    // of 31 counts, but a change of 30 does not.
    for (uint8_t& v : silhouette.pixels) v = v > threshold ? 1 : 0;
    // The stamp is the frame index. Frame 0 has no predecessor, so the first stamp is 1 and the
    // last is frames.size() - 1.
    timestamp = static_cast<float>(k);
    // The history stride is in bytes, 4 per float.
    require(ruxiUpdateMotionHistory_8u32f_C1IR(silhouette.data(), w, history.data(),
                                               w * static_cast<int>(sizeof(float)), roi, timestamp,
                                               static_cast<float>(duration)),
            "ruxiUpdateMotionHistory_8u32f_C1IR");
  }
  // Brightness falls linearly from 255 at the last frame to 0 at the oldest
  // moment the history still keeps.
  Image picture = makeImage(w, h, 1);
  const float span = static_cast<float>(duration);
  // After 6 frames the last stamp is 5; with duration 5 the oldest kept moment is 0.
  const float oldest = timestamp - span;
  for (size_t i = 0; i < pixels; ++i) {
    const float m = history[i];
    float level = 0;
    // A value of 0 marks a pixel with no recorded motion, which stays black. With the numbers
    // above, m = 3 gives 255 * 3 / 5 = 153. A duration of 0 makes any stamped pixel full white.
    if (m != 0.0f) level = span > 0 ? 255.0f * (m - oldest) / span : 255.0f;
    // Values before `oldest` would give negative levels, so the level is clamped to 0..255; the +
    // 0.5 rounds to nearest.
    picture.pixels[i] = static_cast<uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level + 0.5f));
  }
  saveImage(inv.out, picture);
  std::printf("%zu frames, duration %g\n", frames.size(), duration);
  return 0;
}

const Command kMotion(
    "motion", "motion_geometry", "[FRAME...]", kFrames, OutputKind::Image,
    "motion-history picture of a frame sequence",
    "Frames are read as grey (RGB turned grey by BT.601 luma) and must share one size. Frame "
    "k (from 0) stamps time k where it differs from frame k - 1 by more than T; the picture "
    "is brightest where the last motion was, black where none happened within the duration. "
    "Without frames, 10 frames of the sample with a bright square sliding across are used. "
    "The output comes with --out, since every argument is a frame.",
    {{"--out", OptionKind::OutputImage, "OUT",
      "the output image (default: the first frame's name with .motion.png, in the current "
      "folder)"},
     {"--duration", OptionKind::Value, "D",
      "how many frames back motion is kept, at least 0 (default 5)"},
     {"--threshold", OptionKind::Value, "T",
      "the change that counts as motion, 0 to 255 (default 30)"}},
    "derivi motion frame1.png frame2.png frame3.png --out motion.png --duration 2", runMotion);

// Full-saturation colour of a hue in degrees at brightness `value` (0..1).
void hueToRgb(float hue, float value, uint8_t* rgb) {
  // Adding 360 before fmod maps angles from -360 upward into [0, 360). Dividing by 60 gives the
  // sector 0..5 plus a fraction.
  hue = std::fmod(hue + 360.0f, 360.0f) / 60.0f;
  // min(5, ...) guards against float rounding producing a sector of 6.
  const int sector = std::min(5, static_cast<int>(hue));
  const float f = hue - static_cast<float>(sector);
  const float v = 255.0f * value, falling = v * (1.0f - f), rising = v * f;
  // Hue 90 at value 1 gives 1.5, so sector 1 and f = 0.5, which picks (falling, v, 0) = (127.5,
  // 255, 0), stored as (128, 255, 0).
  const float table[6][3] = {{v, rising, 0},  {falling, v, 0}, {0, v, rising},
                             {0, falling, v}, {rising, 0, v},  {v, 0, falling}};
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(table[sector][c] + 0.5f);
}

int runOrientation(const Invocation& inv) {
  const Image grey = loadGrey(inv.inputs.front());
  const int w = grey.width, h = grey.height;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<float> gx(n), gy(n), angle(n);
  // Coordinates are clamped, so pixels past the border repeat the edge pixels.
  auto at = [&](int x, int y) {
    return static_cast<float>(grey.row(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)]);
  };
  float strongest = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // Central differences: right minus left and below minus above, with no division by 2.
      gx[i] = at(x + 1, y) - at(x - 1, y);
      gy[i] = at(x, y + 1) - at(x, y - 1);
      // The strongest magnitude is kept so that brightness can later be scaled to 0..1.
      strongest = std::max(strongest, std::hypot(gx[i], gy[i]));
    }
  }
  // The library takes the element count as an int, so larger images are refused before the call.
  if (n > static_cast<size_t>(INT32_MAX)) throw Failure("the image is too large");
  // gy comes before gx, as in atan2(y, x). Because y grows downwards, 90 degrees points down the
  // image.
  require(ruxibFastArctan_32f(gy.data(), gx.data(), angle.data(), static_cast<int>(n)),
          "ruxibFastArctan_32f");
  Image picture = makeImage(w, h, 3);
  for (size_t i = 0; i < n; ++i) {
    // A flat image has strongest 0, so every pixel gets magnitude 0 and stays black. A relative
    // magnitude of 0.25 becomes a brightness of 0.5 after the square root.
    const float magnitude = strongest > 0 ? std::hypot(gx[i], gy[i]) / strongest : 0.0f;
    // A square root lifts the weak gradients into view.
    hueToRgb(angle[i], std::sqrt(magnitude), &picture.pixels[3 * i]);
  }
  saveImage(inv.out, picture);
  return 0;
}

const Command kOrientation(
    "orientation", "motion_geometry", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "gradient direction as a hue picture (fast arctangent)",
    "The input is read as grey (RGB turned grey by BT.601 luma). Gradients are central "
    "differences (edges replicated); their direction in degrees (about 0.14 degrees off at "
    "most; y grows downwards, so 90 points down the image) is drawn as hue, with the square "
    "root of the relative magnitude as brightness, so flat areas stay dark.",
    {}, "derivi orientation photo.png photo-orientation.png", runOrientation);

int runProfile(const Invocation& inv) {
  const Image image = loadImage(inv.inputs.front());
  // The defaults run across the middle row, from the left edge to the right edge.
  const RuxiPoint a = inv.point("--from", {0, image.height / 2});
  const RuxiPoint b = inv.point("--to", {image.width - 1, image.height / 2});
  const auto inside = [&](RuxiPoint p) {
    return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
  };
  // A point outside the image is left to the library to refuse; its line
  // gets a one-sample buffer rather than one sized by its length.
  size_t samples = 1;
  if (inside(a) && inside(b)) {
    // The sample count is the longer of the two spans plus one: (0,100) to (255,140) gives
    // max(255, 40) + 1 = 256.
    samples = static_cast<size_t>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))) + 1;
  }
  // Names --from if the start is outside, otherwise --to. The message is used only when the
  // library refuses the line.
  const std::string flag = inside(a) ? "--to" : "--from";
  const Fault outside{ruxStatusError, flag + " " + inv.text(flag) + " is outside the " +
                                          dims(image.width, image.height) + " image"};
  // One byte per channel per sample.
  std::vector<uint8_t> values(samples * image.channels);
  const RuxiSize roi{image.width, image.height};
  // Anything that is not three channels goes to the one-channel sampler.
  if (image.channels == 3) {
    require(ruxiSampleLine_8u_C3R(image.data(), image.step(), roi, values.data(), a, b),
            "ruxiSampleLine_8u_C3R", {outside});
    std::printf("sample,r,g,b\n");
    for (size_t i = 0; i < samples; ++i) {
      std::printf("%zu,%d,%d,%d\n", i, values[3 * i], values[3 * i + 1], values[3 * i + 2]);
    }
  } else {
    require(ruxiSampleLine_8u_C1R(image.data(), image.step(), roi, values.data(), a, b),
            "ruxiSampleLine_8u_C1R", {outside});
    std::printf("sample,value\n");
    for (size_t i = 0; i < samples; ++i) std::printf("%zu,%d\n", i, values[i]);
  }
  return 0;
}

const Command kProfile(
    "profile", "motion_geometry", "[IMAGE]", 1, OutputKind::None,
    "the pixels along a line, as CSV on standard output",
    "The pixels of the 8-connected digital line from --from to --to, both included, one row "
    "per pixel: sample,value for grey images, sample,r,g,b for RGB ones. Points are (x, y): x "
    "across, y down, from 0.",
    {{"--from", OptionKind::Value, "X,Y",
      "where the line starts, inside the image (default: the middle of the left edge)"},
     {"--to", OptionKind::Value, "X,Y",
      "where the line ends, inside the image (default: the middle of the right edge)"}},
    "derivi profile photo.png --from 0,100 --to 255,140 > profile.csv", runProfile);

}  // namespace
}  // namespace derivi
