// SPDX-License-Identifier: BSD-3-Clause
// State-driven separable filters, strip by strip (see conv_state.h for the
// strip protocol they share):
//  - Sobel: a smoothed derivative of any order along x and y, kernels of
//    size 3, 5 or 7 applied as correlations;
//  - Laplace: second derivative along x smoothed along y plus the second
//    derivative along y smoothed along x;
//  - box sum: the unnormalised sum over the size x size neighbourhood, kept
//    as running column sums.
// 8-bit sources give 16-bit results (exact intermediates, the result
// saturated to -32768..32767); 32f stays 32f. Borders replicate the first and
// last row and column; no pixel outside the ROI is read.
//
// Checks, first failure returned, nothing read or written before they pass:
//   Sobel, Laplace: null pSrc, pDst, pState, pRoiSize -8; width or height
//     < 1, a step shorter than its row or a 16-bit/32f step not a multiple of
//     its element -6; mode not 0/1/2/4 -5; a continuation on a state still
//     waiting for an image start -5.
//   Box sum: the same pointers -8; step < 1 -14; width or height < 1 -6;
//     misaligned 16-bit/32f step -108; mode outside 0..4 -5 (3 is a whole
//     image); a continuation on a state waiting for a start -5.
// Then all three refuse a state of another filter or of the other pixel
// width (-17), a ROI wider than the state was made for (-6), and a last strip
// whose row count could not be reported (-6): the state's rows and kernels
// only serve what it was made for.
#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/check.h"
#include "core/image.h"
#include "filters/conv_state.h"
#include "filters/filters_kernels.h"

using namespace derivi6;
using namespace derivi6::filters;

namespace {


// A continuation strip needs a state that has started an image.
RuxStatus checkContinuation(const RuxiConvState& s, int stripMode) {
  const bool starts = stripMode == ruxStripWhole || stripMode == ruxStripFirst;
  return (s.pendingRows != 0 && !starts) ? ruxStatusBadArg : ruxStatusOk;
}

template <typename Src>
RuxStatus checkStateServes(const RuxiConvState& s, Family family, RuxiSize roi,
                           int stripMode) {
  const bool wantFloat = std::is_same<Src, float>::value;
  if (s.family != family || (s.dataType == ruxType32f) != wantFloat) {
    return ruxStatusStateMismatch;
  }
  if (roi.width > s.maxRoiWidth) return ruxStatusBadSize;
  if (stripPlan(stripMode).endsImage && roi.height > INT_MAX - radiusOf(s)) {
    return ruxStatusBadSize;
  }
  return ruxStatusOk;
}

// Checks of the Sobel and Laplace filters, in their order.
template <typename Src, typename Dst>
RuxStatus checkDerivativeStrip(const Src* pSrc, int srcStep, const Dst* pDst,
                               int dstStep, const RuxiSize* pRoiSize,
                               const RuxiConvState* pState, int stripMode,
                               Family family) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrc, pDst, pState, pRoiSize}));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(*pRoiSize));
  DERIVI6_RETURN_IF_FAILED(checkStepsHoldRows(
      {stepOf<Src>(srcStep), stepOf<Dst>(dstStep)}, *pRoiSize));
  if (!isStripMode(stripMode)) return ruxStatusBadArg;
  DERIVI6_RETURN_IF_FAILED(checkContinuation(*pState, stripMode));
  return checkStateServes<Src>(*pState, family, *pRoiSize, stripMode);
}

// Checks of the box sum, in their order.
template <typename Src, typename Dst>
RuxStatus checkBoxStrip(const Src* pSrc, int srcStep, const Dst* pDst,
                        int dstStep, const RuxiSize* pRoiSize,
                        const RuxiConvState* pState, int stripMode) {
  DERIVI6_RETURN_IF_FAILED(checkPointers({pSrc, pDst, pState, pRoiSize}));
  const Steps steps = {stepOf<Src>(srcStep), stepOf<Dst>(dstStep)};
  DERIVI6_RETURN_IF_FAILED(checkStepsPositive(steps));
  DERIVI6_RETURN_IF_FAILED(checkSizePositive(*pRoiSize));
  DERIVI6_RETURN_IF_FAILED(checkStepsAligned(steps));
  if (stripMode < 0 || stripMode > 4) return ruxStatusBadArg;
  DERIVI6_RETURN_IF_FAILED(checkContinuation(*pState, stripMode));
  return checkStateServes<Src>(*pState, kBlurFamily, *pRoiSize, stripMode);
}

// Where a strip call reads and writes.
template <typename Src, typename T>
struct StripImages {
  const Src* src;
  ptrdiff_t srcStep;
  T* dst;
  ptrdiff_t dstStep;
  ptrdiff_t width;

  const Src* source(ptrdiff_t y) const { return row(src, srcStep, y); }
  T* destination(ptrdiff_t y) const { return row(dst, dstStep, y); }
};

// Sobel (one ring) and Laplace (two rings) over the state's ring of
// horizontally filtered rows. Ring q uses table entries q k .. q k + k - 1:
// entries 0 .. 2r - 1 of a ring hold the rows around the next output row,
// entry 2r takes the newest row before the ring advances. The Laplace's
// second ring filters with the first ring's kernels swapped. The steady
// state runs in the kernel, both passes per vector; the start and end of
// an image go row by row.
template <typename Src, typename T>
class RingFilter {
 public:
  RingFilter(RuxiConvState& s, const StripImages<Src, T>& images, int rings,
             const kernels::HalfKernel<T> (&horizontal)[2],
             const kernels::HalfKernel<T> (&vertical)[2], bool wide)
      : s_(s), io_(images), rings_(rings), k_(kernelSizeOf(s)),
        r_(radiusOf(s)), wide_(wide) {
    for (int q = 0; q < 2; ++q) {
      horizontal_[q] = horizontal[q];
      vertical_[q] = vertical[q];
    }
  }

  void firstRow(ptrdiff_t y) {
    filterInto(0, y);
    for (int q = 0; q < rings_; ++q) {
      for (int j = 1; j <= r_; ++j) copy(q, 0, j);
    }
  }
  void primeRow(ptrdiff_t y, int pending) { filterInto(2 * r_ - pending, y); }
  void nextRows(ptrdiff_t y, ptrdiff_t count, ptrdiff_t out) {
    const kernels::RingRun<T> run{s_.rowTable, rings_, horizontal_[0],
                                  vertical_[0], wide_};
    kernels::ringRows(io_.source(y), io_.srcStep, io_.destination(out),
                      io_.dstStep, count, io_.width, run);
  }
  void fillMissing(int missing) {
    for (int q = 0; q < rings_; ++q) {
      for (int j = 2 * r_ - missing; j < 2 * r_; ++j) {
        copy(q, 2 * r_ - 1 - missing, j);
      }
    }
  }
  void flushRow(ptrdiff_t out) {
    for (int q = 0; q < rings_; ++q) copy(q, 2 * r_ - 1, 2 * r_);
    emit(out);
  }

 private:
  void filterInto(int entry, ptrdiff_t y) {
    const Src* line = io_.source(y);
    for (int q = 0; q < rings_; ++q) {
      kernels::filterRow(line, ringRow<T>(s_, q * k_ + entry), io_.width,
                         horizontal_[q]);
    }
  }
  void copy(int q, int from, int to) {
    copyRingRow<T>(s_, q * k_ + from, q * k_ + to, io_.width);
  }
  // Combines the 2r + 1 rows of each ring into destination row `out`, then
  // advances the rings.
  void emit(ptrdiff_t out) {
    const T* rows[16];
    for (int i = 0; i < rings_ * k_; ++i) rows[i] = ringRow<T>(s_, i);
    const kernels::RowStack<T> a{rows, vertical_[0]};
    const kernels::RowStack<T> b{rows + k_, vertical_[1]};
    combine(a, rings_ == 2 ? &b : nullptr, io_.destination(out));
    for (int q = 0; q < rings_; ++q) rotateRing(s_.rowTable + q * k_, k_);
  }
  void combine(const kernels::RowStack<int16_t>& a,
               const kernels::RowStack<int16_t>* b, int16_t* out) {
    kernels::combineRows(a, b, wide_, out, io_.width);
  }
  void combine(const kernels::RowStack<float>& a,
               const kernels::RowStack<float>* b, float* out) {
    kernels::combineRows(a, b, out, io_.width);
  }

  RuxiConvState& s_;
  StripImages<Src, T> io_;
  int rings_, k_, r_;
  bool wide_;
  kernels::HalfKernel<T> horizontal_[2];
  kernels::HalfKernel<T> vertical_[2];
};

// 8-bit results stay exact in 16-bit lanes when 255 x the gain of the two
// passes cannot exceed 32767.
bool needsWideSums(int gain) { return 255 * gain > 32767; }

template <typename T>
struct StateKernels;
template <>
struct StateKernels<int16_t> {
  static kernels::HalfKernel16 x(const RuxiConvState& s) {
    return halfKernel16(s.xKernel, kernelSizeOf(s));
  }
  static kernels::HalfKernel16 y(const RuxiConvState& s) {
    return halfKernel16(s.yKernel, kernelSizeOf(s));
  }
};
template <>
struct StateKernels<float> {
  static kernels::HalfKernel32f x(const RuxiConvState& s) {
    return halfKernel32f(s.xKernel, kernelSizeOf(s));
  }
  static kernels::HalfKernel32f y(const RuxiConvState& s) {
    return halfKernel32f(s.yKernel, kernelSizeOf(s));
  }
};

template <typename T>
int gainOf(const kernels::HalfKernel<T>&) {
  return 0;
}
template <>
int gainOf(const kernels::HalfKernel16& k) {
  return absoluteSum(k);
}

template <typename Src, typename T>
RuxStatus runSobel(const Src* pSrc, int srcStep, T* pDst, int dstStep,
                   RuxiSize* pRoiSize, RuxiConvState* pState, int stripMode) {
  DERIVI6_RETURN_IF_FAILED(checkDerivativeStrip(pSrc, srcStep, pDst, dstStep,
                                                pRoiSize, pState, stripMode,
                                                kSobelFamily));
  RuxiConvState& s = *pState;
  const kernels::HalfKernel<T> kx = StateKernels<T>::x(s);
  const kernels::HalfKernel<T> ky = StateKernels<T>::y(s);
  const kernels::HalfKernel<T> horizontal[2] = {kx, kx};
  const kernels::HalfKernel<T> vertical[2] = {ky, ky};
  RingFilter<Src, T> filter(s, {pSrc, srcStep, pDst, dstStep, pRoiSize->width},
                            1, horizontal, vertical,
                            needsWideSums(gainOf(kx) * gainOf(ky)));
  const ptrdiff_t written =
      runStrip(s, filter, pRoiSize->height, stripPlan(stripMode));
  pRoiSize->height = static_cast<int>(written);
  return ruxStatusOk;
}

template <typename Src, typename T>
RuxStatus runLaplace(const Src* pSrc, int srcStep, T* pDst, int dstStep,
                     RuxiSize* pRoiSize, RuxiConvState* pState, int stripMode) {
  DERIVI6_RETURN_IF_FAILED(checkDerivativeStrip(pSrc, srcStep, pDst, dstStep,
                                                pRoiSize, pState, stripMode,
                                                kLaplaceFamily));
  RuxiConvState& s = *pState;
  // Ring A: rows differentiated along x, smoothed along y when combined;
  // ring B: rows smoothed along x, differentiated along y.
  const kernels::HalfKernel<T> second = StateKernels<T>::x(s);
  const kernels::HalfKernel<T> smooth = StateKernels<T>::y(s);
  const kernels::HalfKernel<T> horizontal[2] = {second, smooth};
  const kernels::HalfKernel<T> vertical[2] = {smooth, second};
  RingFilter<Src, T> filter(s, {pSrc, srcStep, pDst, dstStep, pRoiSize->width},
                            2, horizontal, vertical,
                            needsWideSums(2 * gainOf(second) * gainOf(smooth)));
  const ptrdiff_t written =
      runStrip(s, filter, pRoiSize->height, stripPlan(stripMode));
  pRoiSize->height = static_cast<int>(written);
  return ruxStatusOk;
}

// Box sum: table entries 0 .. k - 1 hold the row sums of the window rows
// (entry 0 the row about to leave it), entry k the running column sums.
template <typename Src, typename T>
class BoxFilter {
 public:
  BoxFilter(RuxiConvState& s, const StripImages<Src, T>& images)
      : s_(s), io_(images), k_(kernelSizeOf(s)), r_(radiusOf(s)) {}

  void firstRow(ptrdiff_t y) {
    // Entry 0 stands for the row above the window: nothing to take away.
    std::memset(ringRow<T>(s_, 0), 0, rowBytes());
    rowSums(y, ringRow<T>(s_, 1));
    for (int j = 2; j <= r_ + 1; ++j) copyRingRow<T>(s_, 1, j, io_.width);
    T* sums = columnSums();
    const T* first = ringRow<T>(s_, 1);
    for (ptrdiff_t x = 0; x < io_.width; ++x) {
      sums[x] = static_cast<T>(static_cast<T>(r_ + 1) * first[x]);
    }
  }
  void primeRow(ptrdiff_t y, int pending) {
    T* entering = ringRow<T>(s_, k_ - pending);
    rowSums(y, entering);
    addToSums(entering);
  }
  void nextRows(ptrdiff_t y, ptrdiff_t count, ptrdiff_t out) {
    // Each destination row holds the entering row sums until it receives
    // the column sums.
    kernels::boxRows(io_.source(y), io_.srcStep, io_.destination(out),
                     io_.dstStep, count, io_.width, r_, s_.rowTable);
  }
  void fillMissing(int missing) {
    for (int i = 0; i < missing; ++i) {
      copyRingRow<T>(s_, k_ - 1 - missing, k_ - 1 - i, io_.width);
      addToSums(ringRow<T>(s_, k_ - 1 - i));
    }
  }
  void flushRow(ptrdiff_t out) {
    T* line = io_.destination(out);
    std::memcpy(line, ringRow<T>(s_, k_ - 1), rowBytes());
    slide(line);
  }

 private:
  size_t rowBytes() const { return static_cast<size_t>(io_.width) * sizeof(T); }
  T* columnSums() const { return ringRow<T>(s_, k_); }

  void rowSums(ptrdiff_t y, T* into) {
    if constexpr (std::is_same<T, float>::value) {
      kernels::boxRow(io_.source(y), into, io_.width, r_);
    } else {
      const kernels::HalfKernel16 ones{r_, false, {1, 1, 1, 1}};
      kernels::filterRow(io_.source(y), into, io_.width, ones);
    }
  }
  void addToSums(const T* entering) {
    T* sums = columnSums();
    for (ptrdiff_t x = 0; x < io_.width; ++x) {
      sums[x] = static_cast<T>(sums[x] + entering[x]);
    }
  }
  void slide(T* line) {
    kernels::slideColumnSum(columnSums(), line, ringRow<T>(s_, 0), io_.width);
    rotateRing(s_.rowTable, k_);
  }

  RuxiConvState& s_;
  StripImages<Src, T> io_;
  int k_, r_;
};

template <typename Src, typename T>
RuxStatus runBox(const Src* pSrc, int srcStep, T* pDst, int dstStep,
                 RuxiSize* pRoiSize, RuxiConvState* pState, int stripMode) {
  DERIVI6_RETURN_IF_FAILED(checkBoxStrip(pSrc, srcStep, pDst, dstStep,
                                         pRoiSize, pState, stripMode));
  BoxFilter<Src, T> filter(*pState,
                           {pSrc, srcStep, pDst, dstStep, pRoiSize->width});
  const ptrdiff_t written =
      runStrip(*pState, filter, pRoiSize->height, stripPlan(stripMode));
  pRoiSize->height = static_cast<int>(written);
  return ruxStatusOk;
}

}  // namespace

extern "C" {

RuxStatus ruxiSobel_8u16s_C1R(const Rux8u* pSrc, int srcStep, Rux16s* pDst,
                              int dstStep, RuxiSize* pRoiSize,
                              RuxiConvState* pState, int stripMode) {
  return runSobel(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiSobel_8s16s_C1R(const Rux8s* pSrc, int srcStep, Rux16s* pDst,
                              int dstStep, RuxiSize* pRoiSize,
                              RuxiConvState* pState, int stripMode) {
  return runSobel(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiSobel_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                            int dstStep, RuxiSize* pRoiSize,
                            RuxiConvState* pState, int stripMode) {
  return runSobel(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiLaplace_8u16s_C1R(const Rux8u* pSrc, int srcStep, Rux16s* pDst,
                                int dstStep, RuxiSize* pRoiSize,
                                RuxiConvState* pState, int stripMode) {
  return runLaplace(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiLaplace_8s16s_C1R(const Rux8s* pSrc, int srcStep, Rux16s* pDst,
                                int dstStep, RuxiSize* pRoiSize,
                                RuxiConvState* pState, int stripMode) {
  return runLaplace(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiLaplace_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                              int dstStep, RuxiSize* pRoiSize,
                              RuxiConvState* pState, int stripMode) {
  return runLaplace(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiBlur_8u16s_C1R(const Rux8u* pSrc, int srcStep, Rux16s* pDst,
                             int dstStep, RuxiSize* pRoiSize,
                             RuxiConvState* pState, int stripMode) {
  return runBox(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiBlur_8s16s_C1R(const Rux8s* pSrc, int srcStep, Rux16s* pDst,
                             int dstStep, RuxiSize* pRoiSize,
                             RuxiConvState* pState, int stripMode) {
  return runBox(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

RuxStatus ruxiBlur_32f_C1R(const Rux32f* pSrc, int srcStep, Rux32f* pDst,
                           int dstStep, RuxiSize* pRoiSize,
                           RuxiConvState* pState, int stripMode) {
  return runBox(pSrc, srcStep, pDst, dstStep, pRoiSize, pState, stripMode);
}

}  // extern "C"
