// SPDX-License-Identifier: BSD-3-Clause
// Shared pieces of the fuzz targets: turning input bytes into call
// arguments, images in guard-paged memory, and the checks every target
// applies to a call's outcome.
//
// Input never fails: once the bytes run out every read returns 0, which
// decodes to the plainest choice, so short inputs still make whole calls.
// Sizes, steps and parameters mostly take ordinary values and now and then
// the edges: 0, 1, odd widths, negative values, steps a byte short of the
// row or misaligned for 32f, and padded steps.
#ifndef DERIVI6_FUZZ_HARNESS_H_
#define DERIVI6_FUZZ_HARNESS_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "derivi6.h"
#include "support/guard_pages.h"

namespace derivi6_fuzz {

using derivi6_test::Flush;
using derivi6_test::GuardedBytes;
using derivi6_test::PagedImage;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), left_(size) {}

  uint8_t byte() {
    if (left_ == 0) return 0;
    --left_;
    return *data_++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  bool flag() { return byte() & 1; }
  // 0 .. n - 1.
  int pick(int n) { return static_cast<int>(byte() % static_cast<unsigned>(n)); }
  // lo .. hi, both included (biased for ranges beyond 2^16); lo when hi < lo.
  int range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo) + 1;
    const uint64_t v = static_cast<uint64_t>(byte()) << 8 | byte();
    return static_cast<int>(lo + static_cast<int64_t>(v % span));
  }

  // A ROI dimension: usually 0 .. max, sometimes negative or an int edge.
  int dimension(int max) {
    switch (pick(16)) {
      case 0: return -range(1, 3);
      case 1: return 0;
      case 2: return 1;
      case 3: return -range(4, 1 << 15);
      default: return range(0, max);
    }
  }

  // A row step in bytes for rows of `rowBytes` bytes of `elem`-byte elements.
  int step(int rowBytes, int elem) {
    switch (pick(16)) {
      case 0: return 0;
      case 1: return -range(1, 64);
      case 2: return rowBytes - 1;           // one byte short
      case 3: return rowBytes - elem;        // one element short
      case 4: return rowBytes + 1;           // misaligned for 32f
      case 5: return rowBytes + range(1, 3);
      case 6:
      case 7: return rowBytes + elem * range(1, 40);  // padded
      default: return rowBytes > 0 ? rowBytes : elem;  // back to back
    }
  }

  // A float: ordinary values, signed zeros, infinities, NaNs and raw bits.
  float real(float lo = -300.0f, float hi = 300.0f) {
    switch (pick(12)) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      case 2: return std::numeric_limits<float>::infinity();
      case 3: return -std::numeric_limits<float>::infinity();
      case 4: return std::numeric_limits<float>::quiet_NaN();
      case 5: {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      default:
        return lo + (hi - lo) * static_cast<float>(range(0, 65535)) / 65535.0f;
    }
  }

  // An int parameter around [lo, hi]: inside, at the ends, just beyond.
  int around(int lo, int hi) {
    switch (pick(8)) {
      case 0: return lo - 1;
      case 1: return hi + 1;
      case 2: return lo;
      case 3: return hi;
      case 4: return static_cast<int>(u32());
      default: return range(lo, hi);
    }
  }

  // Fills n bytes: raw input, or a run of few values so that fills and
  // matches find equal neighbours.
  void fill(uint8_t* p, size_t n) {
    const int mode = pick(3);
    const uint8_t base = byte();
    for (size_t i = 0; i < n; ++i) {
      p[i] = mode == 0 ? byte() : static_cast<uint8_t>(base + (byte() & (mode == 1 ? 1 : 3)));
    }
  }
  void fill(int8_t* p, size_t n) { fill(reinterpret_cast<uint8_t*>(p), n); }
  // Fills n 16-bit values: raw input, or small values of either sign.
  void fill(int16_t* p, size_t n) {
    const bool small = flag();
    for (size_t i = 0; i < n; ++i) {
      const int16_t v = small ? static_cast<int16_t>(static_cast<int8_t>(byte()))
                              : static_cast<int16_t>(byte() << 8 | byte());
      std::memcpy(p + i, &v, sizeof v);
    }
  }
  // Fills n floats with values from real() or few distinct small values.
  void fill(float* p, size_t n) {
    const bool few = flag();
    for (size_t i = 0; i < n; ++i) {
      // Rows of a misaligned step are not float aligned.
      const float v = few ? static_cast<float>(byte() & 3) : real();
      std::memcpy(p + i, &v, sizeof v);
    }
  }

  size_t left() const { return left_; }

 private:
  const uint8_t* data_;
  size_t left_;
};

[[noreturn]] inline void fail(const char* what, long a = 0, long b = 0) {
  std::fprintf(stderr, "derivi6 fuzz failure: %s (%ld, %ld)\n", what, a, b);
  std::abort();
}

// The status a call must return, found by walking its check list in order:
// the first failing condition's code wins, and ok when none fails.
class Expected {
 public:
  Expected& when(bool failing, RuxStatus code) {
    if (status_ == ruxStatusOk && failing) status_ = code;
    return *this;
  }
  RuxStatus status() const { return status_; }

 private:
  RuxStatus status_ = ruxStatusOk;
};

inline void expectStatus(const char* function, RuxStatus got, RuxStatus want) {
  if (got != want) {
    std::fprintf(stderr, "%s returned %d, its checks say %d\n", function, got,
                 want);
    std::abort();
  }
}

// A ROI image whose elements come from the input; padding keeps its pattern.
template <typename T>
struct FuzzImage : PagedImage<T> {
  FuzzImage(Input& in, int width, int height, int channels, int step)
      : PagedImage<T>(width, height, channels, step,
                      in.flag() ? Flush::kStart : Flush::kEnd) {
    const size_t elems = this->rowBytes() / sizeof(T);
    if (elems == 0 || height < 1) return;
    const int rows = step > 0 ? height : 1;
    for (int y = 0; y < rows; ++y) in.fill(this->row(y), elems);
  }

  // Aborts when a call wrote outside the ROI.
  void checkOutside(const char* function) const {
    const long at = this->firstChangedOutside();
    if (at >= 0) fail(function, at, 0);
  }
  void checkUnchanged(const char* function) const {
    if (!this->unchanged()) fail(function, -1, -1);
  }
};

// Row bytes of width pixels, or 0 for a width below 1; saturates in int.
inline int rowBytesOf(int width, int channels, int elem) {
  if (width < 1) return 0;
  const long long b = static_cast<long long>(width) * channels * elem;
  return b > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                             : static_cast<int>(b);
}

// True when a step is shorter than a row of width pixels (64-bit product).
inline bool shortStep(int step, int width, int channels, int elem) {
  return static_cast<long long>(step) <
         static_cast<long long>(width < 0 ? 0 : width) * channels * elem;
}

// Occasionally null: the pointer a call gets for one of its arguments.
template <typename P>
P* maybeNull(Input& in, P* p) {
  return in.pick(24) == 0 ? nullptr : p;
}

}  // namespace derivi6_fuzz

#endif  // DERIVI6_FUZZ_HARNESS_H_
