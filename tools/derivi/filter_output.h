// Shared pieces of the filter subcommands: the IMAGE OUT arguments, integer
// options, and the output of signed 16-bit results as a picture (absolute
// value scaled so the largest maps to 255) and, on request, as raw values.
#ifndef DERIVI_FILTER_OUTPUT_H_
#define DERIVI_FILTER_OUTPUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "image_io.h"

namespace derivi {

// The grey input and the output names of a filter command: [IMAGE] [OUT]
// (the sample photograph and `defaultOut` when left out) and --raw FILE.
struct FilterIo {
  Image source;
  std::string out;
  std::string raw;
};
FilterIo takeFilterIo(Args& args, const std::string& defaultOut);

// Value of "--flag N" as an int, or fallback.
int takeIntOption(Args& args, const std::string& flag, int fallback);

// A signed 16-bit result image with rows back to back.
struct Signed16 {
  int width = 0;
  int height = 0;
  std::vector<int16_t> values;
  int16_t* data() { return values.data(); }
  int step() const { return width * 2; }
};
Signed16 makeSigned16(int width, int height);

// Writes the picture to io.out and the raw little-endian values to io.raw
// (when given), and prints a one-line summary.
void writeSigned16(const FilterIo& io, const Signed16& result, const std::string& what);

// A filter state released when it goes out of scope.
struct ConvState {
  RuxiConvState* p = nullptr;
  ~ConvState() { ruxiConvolFree(&p); }
};

using StripFilter = RuxStatus (*)(const Rux8u*, int, Rux16s*, int, RuxiSize*,
                                  RuxiConvState*, int);

// Runs the image through a state-driven filter in strips of `stripRows`
// source rows (0: the whole image in one call).
void runStrips(StripFilter filter, const char* name, RuxiConvState* state,
               const Image& source, Signed16& result, int stripRows);

}  // namespace derivi

#endif  // DERIVI_FILTER_OUTPUT_H_
