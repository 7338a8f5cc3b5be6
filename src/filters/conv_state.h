// SPDX-License-Identifier: BSD-3-Clause
// The filter state of the separable filters and the strip protocol they all
// share.
//
// A state is one block from the aligned allocator: a header, then a ring of
// rows that hold source rows already filtered horizontally. The filters
// rotate the ring by reordering the header's row table; row contents are
// copied only to replicate the top or bottom border row.
//
// Strip protocol (r = kernel radius, rows counted from the image top):
//  - a whole or first strip starts an image: its first row also stands for
//    the r rows above the image; pending rows becomes r - 1;
//  - while rows are pending, supplied rows only fill the ring;
//  - then every supplied row (image row y + r) yields destination row y;
//  - a whole or last strip ends the image: missing rows of a short image and
//    the r rows below it repeat the last row, yielding the last r rows.
// So a strip returns one destination row per source row, a first strip r
// fewer, a last strip r more; the image as a whole keeps its height.
#ifndef DERIVI6_FILTERS_CONV_STATE_H_
#define DERIVI6_FILTERS_CONV_STATE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/strip.h"
#include "derivi6.h"
#include "filters/filters_kernels.h"

// The block's header. Fields up to yKernel keep their documented order;
// the fields after them live in what would otherwise be padding before the
// 32-byte aligned row area.
struct RuxiConvState {
  void* rowArea;
  // Sobel: size x 8 + 4 yFlip + (xOrder & 1) + 2 (yOrder & 1); others size x 8.
  int32_t kind;
  // Source rows still needed before the next destination row.
  int32_t pendingRows;
  void* rowTable[16];
  // Coefficient j: a float in slot j (32f states) or four equal 16-bit
  // integers at bytes 8j..8j+7 (8-bit states).
  uint8_t xKernel[256];
  uint8_t yKernel[256];
  // What the state was made for, so that a filter never runs a state over
  // rows it does not have.
  int32_t maxRoiWidth;
  int32_t family;
  int32_t dataType;
};

namespace derivi6 {
namespace filters {

enum Family : int32_t { kSobelFamily = 1, kLaplaceFamily = 2, kBlurFamily = 3 };

constexpr int kRingAlignment = 32;

// Bytes of the header, rounded up so the row area starts 32-byte aligned.
constexpr size_t headerBytes() {
  return (sizeof(RuxiConvState) + kRingAlignment - 1) / kRingAlignment *
         kRingAlignment;
}

// Ring rows a family needs for a kernel size.
int ringRowsFor(Family family, int kernelSize);

// Size of one ring row (4 x maxRoiWidth rounded up to 32 bytes) and of the
// whole block. False when the block would not be addressable on this
// platform (its size does not fit ptrdiff_t).
bool stateBlockBytes(int maxRoiWidth, int ringRows, size_t* rowBytes,
                     size_t* blockBytes);

// Coefficients of (1 + z)^(size - order - 1) (z - 1)^order, coefficient j
// being that of z^j; `flip` negates odd orders. `coefficients` has
// kMaxKernelTaps entries (size 3, 5 or 7 and one more).
constexpr int kMaxKernelTaps = 8;
void buildKernel(int order, int size, bool flip, int32_t* coefficients);

// Creates a state after the caller's checks passed: -9 when the allocator
// refuses, -6 when the block would not be addressable.
RuxStatus createState(Family family, int maxRoiWidth, int dataType,
                      int kernelSize, int yFlip, int xOrder, int yOrder,
                      RuxiConvState** ppState);

inline int kernelSizeOf(const RuxiConvState& s) { return s.kind >> 3; }
inline int radiusOf(const RuxiConvState& s) { return kernelSizeOf(s) / 2; }

template <typename T>
inline T* ringRow(const RuxiConvState& s, int entry) {
  return static_cast<T*>(s.rowTable[entry]);
}

template <typename T>
inline void copyRingRow(const RuxiConvState& s, int from, int to,
                        ptrdiff_t width) {
  std::memcpy(ringRow<T>(s, to), ringRow<T>(s, from),
              static_cast<size_t>(width) * sizeof(T));
}

// The state's kernels in the form the row kernels take.
kernels::HalfKernel16 halfKernel16(const uint8_t* kernelArea, int size);
kernels::HalfKernel32f halfKernel32f(const uint8_t* kernelArea, int size);

// Sum of the absolute coefficients: bounds the gain of a kernel.
int absoluteSum(const kernels::HalfKernel16& k);

// Runs the strip protocol over `rows` supplied rows and returns the number
// of destination rows produced. The filter provides the ring steps:
//   firstRow(y)        row y starts the image (fills the top border)
//   primeRow(y, p)     row y fills the ring while p rows are pending
//   nextRows(y, n, out) rows y .. y + n - 1 complete destination rows
//                      out .. out + n - 1 (the steady state, in one call)
//   fillMissing(p)     a short image: p missing rows repeat the last one
//   flushRow(out)      destination row `out` below which the image ended
//
// Morphology drives its ring with an engine of its own
// (morphology_hwy.cpp), for three reasons: its element's anchor may sit
// anywhere, so an output row does not trail its source row by a fixed
// radius and the state counts the rows it holds rather than the rows still
// pending; its rows come from per-target row workers, so the engine is
// compiled per target while this one runs once and hands the steady state
// to the kernels many rows at a time; and a strip of morphology may yield
// no row at all. Both engines take the mode decoding and the ring rotation
// from core/strip.h.
template <class Filter>
ptrdiff_t runStrip(RuxiConvState& s, Filter& filter, ptrdiff_t rows,
                   StripPlan plan) {
  const int r = radiusOf(s);
  ptrdiff_t y = 0;
  ptrdiff_t written = 0;
  if (plan.startsImage) {
    filter.firstRow(y++);
    s.pendingRows = r - 1;
  }
  for (; s.pendingRows > 0 && y < rows; ++y) {
    filter.primeRow(y, s.pendingRows);
    --s.pendingRows;
  }
  if (y < rows) {
    filter.nextRows(y, rows - y, written);
    written += rows - y;
  }
  if (plan.endsImage) {
    const int missing = s.pendingRows;
    if (missing > 0) filter.fillMissing(missing);
    for (int i = 0; i < r - missing; ++i) filter.flushRow(written++);
  }
  return written;
}

}  // namespace filters
}  // namespace derivi6

#endif  // DERIVI6_FILTERS_CONV_STATE_H_
