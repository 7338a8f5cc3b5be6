// derivi canny: edges of a grey image. The x and y derivatives come from the
// library's Sobel filter (kernel size 3, 5 or 7), then Canny marks the edges
// between the low and high thresholds of the L1 gradient magnitude.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "filter_output.h"

namespace derivi {
namespace {

// Reads a flag through takeOption with an empty default, so an absent flag returns fallback;
// otherwise strtof has to consume the whole text, so "80" gives 80.0 and "80x" throws UsageError.
float takeFloatOption(Args& args, const std::string& flag, float fallback) {
  const std::string text = takeOption(args, flag, "");
  if (text.empty()) return fallback;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // end points just past the last character strtof parsed; when the text holds no number at all it
  // stays at the start, which is not the terminator for non-empty text.
  if (*end != '\0') throw UsageError(flag + " needs a number, not '" + text + "'");
  return v;
}

int runCanny(const Args& given) {
  // The take helpers need a mutable Args, so the options are taken from a copy of the const input.
  Args args = given;
  const float low = takeFloatOption(args, "--low", 100.0f);
  const float high = takeFloatOption(args, "--high", 250.0f);
  const int ksize = takeIntOption(args, "--ksize", 3);
  const FilterIo io = takeFilterIo(args, "canny.png");
  const Image& src = io.source;
  Signed16 dx = makeSigned16(src.width, src.height);
  Signed16 dy = makeSigned16(src.width, src.height);
  // Pass 0 fills dx and pass 1 fills dy; each pass builds a fresh Sobel state whose x and y flags
  // select exactly one of the two derivatives.
  for (int axis = 0; axis < 2; ++axis) {
    ConvState state;
    require(ruxiSobelInitAlloc(src.width, ruxType8u, ksize, 0, axis == 0, axis == 1, &state.p),
            "ruxiSobelInitAlloc");
    runStrips(ruxiSobel_8u16s_C1R, "ruxiSobel_8u16s_C1R", state.p, src, axis == 0 ? dx : dy, 0);
  }
  const RuxiSize roi{src.width, src.height};
  int bytes = 0;
  // The Canny work buffer is sized by the library for the whole-image ROI before the call that
  // uses it.
  require(ruxiCannyGetSize(roi, &bytes), "ruxiCannyGetSize");
  std::vector<Rux8u> buffer(static_cast<size_t>(bytes));
  Image edges = makeImage(src.width, src.height, 1);
  require(ruxiCanny_16s8u_C1R(dx.data(), dx.step(), dy.data(), dy.step(), edges.data(),
                              edges.step(), roi, low, high, buffer.data()),
          "ruxiCanny_16s8u_C1R");
  size_t marked = 0;
  for (uint8_t v : edges.pixels) marked += v != 0;
  writeImage(io.out, edges);
  std::printf("wrote %s (%dx%d), %zu edge pixels, thresholds %g..%g, ksize %d\n",
              io.out.c_str(), edges.width, edges.height, marked, low, high, ksize);
  return 0;
}

const Command kCanny("canny", "[IMAGE] [OUT] [--low L --high H --ksize K]",
                     "Canny edges from Sobel derivatives", runCanny);

}  // namespace
}  // namespace derivi
