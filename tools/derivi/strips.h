// SPDX-License-Identifier: BSD-3-Clause
// Feeding an image to the library's strip functions, shared by the filters
// and morphology: the strip mode of each block, and the progress line of a
// streamed run.
#ifndef DERIVI_STRIPS_H_
#define DERIVI_STRIPS_H_

#include <string>

#include "command.h"
#include "derivi6.h"

namespace derivi {

class Invocation;

// Source rows per strip when streaming without --strip.
constexpr int kStreamRows = 64;

// --strip, as the filter and morphology commands take it.
constexpr Option kStripOption{"--strip", OptionKind::Value, "ROWS",
                              "source rows per library call, any split giving the same result "
                              "(default: the whole image in one call; 64 with --stream)"};

// The --strip value: 1 to the largest image height, 0 when not given.
int stripRows(const Invocation& inv);

// The mode of a strip of `rows` source rows starting at row `first` of an
// image `height` rows high: the whole image, its first, a middle or its last
// strip.
inline int stripMode(int first, int rows, int height) {
  const bool starts = first == 0, ends = first + rows >= height;
  return starts && ends ? ruxStripWhole
         : starts       ? ruxStripFirst
         : ends         ? ruxStripLast
                        : ruxStripMiddle;
}

// "rows done of rows" on standard error while a large image streams, when
// standard error is a terminal; the line is cleared at the end.
class Progress {
 public:
  // `passes`: how many times the image is read.
  Progress(const std::string& what, int width, int height, int passes);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `rows` more rows of the current pass are done.
  void advance(int rows);
  void nextPass();
  // Clears the line, before the results are printed.
  void finish();

 private:
  std::string what_;
  int height_, passes_, pass_ = 1, done_ = 0, shown_ = -1;
  bool active_, drawn_ = false;
};

}  // namespace derivi

#endif  // DERIVI_STRIPS_H_
