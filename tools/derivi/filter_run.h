// SPDX-License-Identifier: BSD-3-Clause
// The state-driven 16-bit filters (Sobel, Laplace, box sum) as subcommands:
// the image through the filter whole or in strips, or streamed from the file
// row block by row block, and the signed 16-bit result written as a picture
// (|value| scaled so that the largest maps to 255) and, with --raw FILE, as
// raw little-endian values.
#ifndef DERIVI_FILTER_RUN_H_
#define DERIVI_FILTER_RUN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {

// A signed 16-bit result image with rows back to back.
struct Signed16 {
  int width = 0;
  int height = 0;
  std::vector<int16_t> values;
  int16_t* data() { return values.data(); }
  int step() const { return width * 2; }
};
Signed16 makeSigned16(int width, int height);

// Writes the picture to inv.out and the raw values to --raw (when given),
// both or neither, and prints what was written.
void writeSigned16(const Invocation& inv, const Signed16& result, const std::string& what);

// A filter state released when it goes out of scope.
struct ConvState {
  RuxiConvState* p = nullptr;
  ~ConvState() { ruxiConvolFree(&p); }
};

using StripFilter = RuxStatus (*)(const Rux8u*, int, Rux16s*, int, RuxiSize*, RuxiConvState*, int);

struct FilterKernel {
  StripFilter run;
  const char* function;  // the filter's name, for messages
  int radius;            // output rows trail input rows by this many
  // Creates the state for images up to `width` pixels wide.
  std::function<void(int width, RuxiConvState** state)> makeState;
};

// Runs the image through the filter in strips of `stripRows` source rows
// (0: the whole image in one call).
void runStrips(const FilterKernel& kernel, RuxiConvState* state, const Image& source,
               Signed16& result, int stripRows);

// A filter subcommand once its options are read: the grey image through the
// filter in strips of `stripRows` (0: one call); or, with --stream, the file
// read and filtered row block by row block (`stripRows` rows, kStreamRows
// when 0) and the outputs written as their rows come. The picture maps the
// largest |value| of the image to 255 either way, so a stream passes over
// the file twice: once to find that value (writing the raw values
// meanwhile), once to write the picture.
void runFilter(const Invocation& inv, const FilterKernel& kernel, int stripRows,
               const std::string& what);

}  // namespace derivi

#endif  // DERIVI_FILTER_RUN_H_
