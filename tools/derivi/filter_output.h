// Shared pieces of the filter subcommands: the IMAGE OUT arguments, integer
// options, and the output of signed 16-bit results as a picture (absolute
// value scaled so the largest maps to 255) and, on request, as raw values.
#ifndef DERIVI_FILTER_OUTPUT_H_
#define DERIVI_FILTER_OUTPUT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command.h"
#include "image_io.h"

namespace derivi {

// The grey input and the output names of a filter command: [IMAGE] [OUT]
// (the sample photograph and `defaultOut` when left out), --raw FILE and
// --stream. With --stream the image is not loaded: `in` names the file that
// the filter reads row block by row block.
struct FilterIo {
  Image source;
  std::string in;
  std::string out;
  std::string raw;
  bool stream = false;
};
FilterIo takeFilterIo(Args& args, const std::string& defaultOut);

// Whether the flag is in args (removed from args).
bool takeFlag(Args& args, const std::string& flag);

// Source rows per strip when streaming without --strip.
constexpr int kStreamRows = 64;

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

// Creates the filter's state for images up to `width` pixels wide.
using MakeState = std::function<void(int width, RuxiConvState** state)>;

// A filter subcommand after its options: the whole image through the filter
// in strips of `stripRows` (0: one call), or with io.stream the file read
// and filtered row block by row block (`stripRows` rows, kStreamRows when
// 0) and the picture and raw values written as their rows come. The picture
// maps the largest |value| of the image to 255 either way, so streaming
// passes over the file twice: once to find that largest value (writing the
// raw values meanwhile), once to write the picture.
void runFilter(const FilterIo& io, const MakeState& makeState, StripFilter filter,
               const char* name, int radius, int stripRows, const std::string& what);

}  // namespace derivi

#endif  // DERIVI_FILTER_OUTPUT_H_
