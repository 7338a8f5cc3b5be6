// SPDX-License-Identifier: BSD-3-Clause
#include "strips.h"

#include <unistd.h>

#include <cstdio>

#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

// Images below this many pixels stream in well under a second: no progress.
constexpr long long kLargeImage = 1LL << 20;

}  // namespace

// The lowest accepted value is 1, so 0 can only mean that --strip was not given.
int stripRows(const Invocation& inv) { return inv.integer("--strip", 0, 1, kMaxSide); }

// Progress is shown only from 1<<20 pixels, for example 1024x1024, and only when stderr is a
// terminal; the product uses long long so large sides cannot overflow int.
Progress::Progress(const std::string& what, int width, int height, int passes)
    : what_(what),
      height_(height),
      passes_(passes),
      active_(static_cast<long long>(width) * height >= kLargeImage && ::isatty(STDERR_FILENO)) {}

Progress::~Progress() { finish(); }

void Progress::finish() {
  // "\r" returns to the line start and "\033[K" erases it, and this happens only if something was
  // drawn.
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}

void Progress::advance(int rows) {
  done_ += rows;
  if (!active_) return;
  // Redrawn once per percent.
  const int percent = height_ > 0 ? static_cast<int>(100LL * done_ / height_) : 100;
  if (percent == shown_) return;
  shown_ = percent;
  drawn_ = true;
  if (passes_ > 1) {
    std::fprintf(stderr, "\r%s: pass %d of %d, %d of %d rows", what_.c_str(), pass_, passes_, done_,
                 height_);
  } else {
    std::fprintf(stderr, "\r%s: %d of %d rows", what_.c_str(), done_, height_);
  }
  std::fflush(stderr);
}

void Progress::nextPass() {
  // Resetting shown_ to -1 makes the first advance of the new pass redraw even at the same
  // percent.
  ++pass_;
  done_ = 0;
  shown_ = -1;
}

}  // namespace derivi
