// derivi orientation: the gradient direction of a grey image as a hue
// picture. Gradients are central differences (edges replicated); the fast
// arctangent turns them into degrees, drawn as hue, with the gradient
// magnitude as brightness so flat areas stay dark. y grows downwards, so
// 90 degrees points down the image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// Full-saturation colour of a hue in degrees at brightness `value` (0..1).
void hueToRgb(float hue, float value, uint8_t* rgb) {
  hue = std::fmod(hue + 360.0f, 360.0f) / 60.0f;
  const int sector = std::min(5, static_cast<int>(hue));
  const float f = hue - static_cast<float>(sector);
  const float v = 255.0f * value, falling = v * (1.0f - f), rising = v * f;
  const float table[6][3] = {{v, rising, 0},  {falling, v, 0}, {0, v, rising},
                             {0, falling, v}, {rising, 0, v},  {v, 0, falling}};
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(table[sector][c] + 0.5f);
}

int runOrientation(const Args& args) {
  if (args.size() != 2) throw UsageError("expects IMAGE OUT");
  const Image grey = toGrey(readImage(args[0]));
  const int w = grey.width, h = grey.height;
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<float> gx(n), gy(n), angle(n);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return static_cast<float>(grey.pixels[static_cast<size_t>(y) * w + x]);
  };
  float strongest = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      gx[i] = at(x + 1, y) - at(x - 1, y);
      gy[i] = at(x, y + 1) - at(x, y - 1);
      strongest = std::max(strongest, std::hypot(gx[i], gy[i]));
    }
  }
  if (n > static_cast<size_t>(INT32_MAX)) throw std::runtime_error("image too large");
  require(ruxibFastArctan_32f(gy.data(), gx.data(), angle.data(), static_cast<int>(n)),
          "ruxibFastArctan_32f");
  Image picture = makeImage(w, h, 3);
  for (size_t i = 0; i < n; ++i) {
    const float magnitude = strongest > 0 ? std::hypot(gx[i], gy[i]) / strongest : 0.0f;
    // A square root lifts the weak gradients into view.
    hueToRgb(angle[i], std::sqrt(magnitude), &picture.pixels[3 * i]);
  }
  writeImage(args[1], picture);
  std::printf("wrote %s (%dx%d)\n", args[1].c_str(), w, h);
  return 0;
}

const Command kOrientation("orientation", "IMAGE OUT",
                           "gradient direction as a hue picture (fast arctangent)",
                           runOrientation);

}  // namespace
}  // namespace derivi
