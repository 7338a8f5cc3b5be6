// SPDX-License-Identifier: BSD-3-Clause
// Masked reductions over a ROI, pixel by pixel: the shared vocabulary of the
// statistics and norm kernels (what to accumulate, the images, the totals),
// the one way into a reduction (reduceCall), the scalar path that the vector
// kernels use for row tails, and the reference the tests compare them with.
//
// One reduction walks `shape` (rows of `width` pixels) of one image, or of
// the pixel-wise difference a - b of two images, optionally only where an
// 8u mask is nonzero, and optionally only one element (`channel`, 0..2) of
// 3-channel pixels. It accumulates what its flags ask for:
//
//   kReduceSum     sum of v (one image only; signed)
//   kReduceSumAbs  sum of |v|, or of |a - b|
//   kReduceSumSq   sum of v^2, or of (a - b)^2
//   kReduceMaxAbs  max of |v|, or of |a - b| (0 when nothing is selected)
//   kReduceCount   number of selected pixels
//   kReduceRef     also sum |b|, sum b^2 and max |b| of the second image
//                  alone, for each of SumAbs, SumSq, MaxAbs that is asked
//
// Layout flags (compile time, so each variant gets its own tight loop):
//   kReduceMasked  use the mask; without it every pixel is selected
//   kReduceDiff    reduce a - b of two images instead of one image
//   kReduceC3      3-channel pixels, only element `channel` is read
//
// 8-bit totals are exact for any ROI a caller can describe (up to
// (2^31 - 1)^2 pixels, rows may overlap): rows are cut into spans short
// enough that the narrow per-span sums cannot wrap, and spans are added into
// 128-bit totals. |v| of 8s data is taken in the unsigned range (|-128| =
// 128). 32f values are widened to double before anything else, so a
// difference of two floats is never rounded to single precision; an
// unselected 32f pixel contributes +0.0 whatever its bits (NaN included).
#ifndef DERIVI6_SIMD_REDUCE_SCALAR_H_
#define DERIVI6_SIMD_REDUCE_SCALAR_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/image.h"

namespace derivi6 {

// What a reduction accumulates, and how its images are laid out.
enum ReduceFlags : unsigned {
  kReduceSum = 1u << 0,
  kReduceSumAbs = 1u << 1,
  kReduceSumSq = 1u << 2,
  kReduceMaxAbs = 1u << 3,
  kReduceCount = 1u << 4,
  kReduceRef = 1u << 5,
  kReduceMasked = 1u << 8,
  kReduceDiff = 1u << 9,
  kReduceC3 = 1u << 10,
};

// The images of one reduction. src2 is read only with kReduceDiff, the mask
// only with kReduceMasked, `channel` (0..2) only with kReduceC3. Steps are
// in bytes.
template <typename T>
struct ReduceImages {
  const T* src1;
  ptrdiff_t src1Step;
  const T* src2;
  ptrdiff_t src2Step;
  const uint8_t* mask;
  ptrdiff_t maskStep;
  Shape shape;
  int channel;
};

// A signed 128-bit two's-complement integer, enough for any 8-bit total.
// Written out because 32-bit x86 has no __int128.
struct Wide {
  uint64_t lo = 0;
  uint64_t hi = 0;

  void add(uint64_t v) {
    const uint64_t old = lo;
    lo += v;
    hi += lo < old ? 1 : 0;
  }
  void addSigned(int64_t v) {
    add(static_cast<uint64_t>(v));
    if (v < 0) hi += ~uint64_t{0};  // sign extension of v into the high word
  }
  bool isZero() const { return lo == 0 && hi == 0; }
  // The low 32 bits, read as signed: what a wrapping 32-bit sum would hold.
  int32_t low32() const {
    return static_cast<int32_t>(static_cast<uint32_t>(lo));
  }
  // Nearest double (exact below 2^53).
  double toDouble() const {
    if (static_cast<int64_t>(hi) < 0) {
      Wide neg;  // -x = ~x + 1
      neg.lo = ~lo;
      neg.hi = ~hi;
      neg.add(1);
      return -neg.toDouble();
    }
    if (hi == 0) return static_cast<double>(lo);
    // Totals of 2^64 and more: the top 64 significant bits, with any 1 bit
    // below them folded into the lowest one (it can only break a tie, and
    // breaks it the right way), rounded once to double and scaled by the
    // power of two dropped. Unlike a detour through long double (64-bit
    // mantissa on x86, 113 bits on aarch64, 53 elsewhere) this rounds the
    // same, and correctly, everywhere.
    int shift = 0;  // bits of hi
    for (uint64_t h = hi; h != 0; h >>= 1) ++shift;
    uint64_t top = hi, below = lo;
    if (shift < 64) {
      top = (hi << (64 - shift)) | (lo >> shift);
      below = lo << (64 - shift);
    }
    if (below != 0) top |= 1;
    return std::ldexp(static_cast<double>(top), shift);
  }
};

// Totals of an 8-bit reduction. max values are magnitudes 0..255.
struct IntTotals {
  Wide sum;
  Wide sumAbs;
  Wide sumSq;
  uint32_t maxAbs = 0;
  Wide refSumAbs;
  Wide refSumSq;
  uint32_t refMaxAbs = 0;
  uint64_t count = 0;
};

// Totals of a 32f reduction, accumulated in double.
struct FloatTotals {
  double sum = 0.0;
  double sumAbs = 0.0;
  double sumSq = 0.0;
  double maxAbs = 0.0;
  double refSumAbs = 0.0;
  double refSumSq = 0.0;
  double refMaxAbs = 0.0;
  uint64_t count = 0;
};

template <typename T>
using ReduceTotals =
    typename std::conditional<std::is_floating_point<T>::value, FloatTotals,
                              IntTotals>::type;

// A reduction ready to run: its flags and its images.
template <typename T>
struct ReduceCall {
  unsigned flags;
  ReduceImages<T> images;
};

// The one way into the shared reduction, for the statistics and the norms
// alike. `what` names the quantities and, for two images, kReduceDiff (with
// kReduceRef); it may carry kReduceMasked to make the mask compulsory. A
// mask adds kReduceMasked, a channel adds kReduceC3: `channel` is the
// element 0..2 of 3-element pixels, or kNoChannel (any negative value) for
// one-element pixels. A ROI whose rows are back to back becomes one long
// row; a width or height below 1 reduces nothing.
template <typename T>
ReduceCall<T> reduceCall(unsigned what, const T* src1, int src1Step,
                         const T* src2, int src2Step, const uint8_t* mask,
                         int maskStep, RuxiSize roi, int channel) {
  const bool c3 = channel >= 0;
  const ptrdiff_t pixelBytes = ptrdiff_t{c3 ? 3 : 1} * ptrdiff_t{sizeof(T)};
  // Images the reduction does not read repeat the first one's layout.
  const RowLayout first{src1Step, pixelBytes};
  const RowLayout second = (what & (kReduceDiff | kReduceRef)) != 0
                               ? RowLayout{src2Step, pixelBytes}
                               : first;
  const RowLayout selection = mask != nullptr ? RowLayout{maskStep, 1} : first;
  const Shape shape = roi.width >= 1 && roi.height >= 1
                          ? mergeContiguous(roi, {first, second, selection})
                          : Shape{0, 0};
  const unsigned flags = what | (mask != nullptr ? unsigned{kReduceMasked} : 0u) |
                         (c3 ? unsigned{kReduceC3} : 0u);
  return {flags,
          {src1, src1Step, src2, src2Step, mask, maskStep, shape,
           c3 ? channel : kNoChannel}};
}

// The same for one image.
template <typename T>
ReduceCall<T> reduceCall(unsigned what, const T* src, int srcStep,
                         const uint8_t* mask, int maskStep, RuxiSize roi,
                         int channel) {
  return reduceCall(what, src, srcStep, static_cast<const T*>(nullptr), 0,
                    mask, maskStep, roi, channel);
}

// The totals of `call` from `reduce`, a family's per-target reduction as
// HWY_DYNAMIC_DISPATCH finds it.
template <typename T, class Reduce>
ReduceTotals<T> runReduce(Reduce reduce, const ReduceCall<T>& call) {
  ReduceTotals<T> t;
  reduce(call.flags, call.images, t);
  return t;
}

// Pixels per span. Within a span 8-bit sums are held in 64-bit (scalar) or
// 32-bit (vector squares: 65536 x 255^2 < 2^32) lanes and cannot wrap.
constexpr ptrdiff_t kReduceSpan = 1 << 16;

namespace scalar {

// |v| of an 8-bit value in the unsigned range; 8u values are their own.
inline uint32_t magnitude(uint8_t v) { return v; }
inline uint32_t magnitude(int8_t v) {
  return static_cast<uint32_t>(v < 0 ? -int{v} : int{v});
}

// Narrow sums of one span of 8-bit pixels; they cannot wrap within a span.
struct SpanSums {
  int64_t sum = 0;
  uint64_t sumAbs = 0;
  uint64_t sumSq = 0;
  uint32_t maxAbs = 0;
  uint64_t refSumAbs = 0;
  uint64_t refSumSq = 0;
  uint32_t refMaxAbs = 0;
  uint64_t count = 0;
};

template <unsigned kFlags>
inline void flushSpan(const SpanSums& s, IntTotals& t) {
  if (kFlags & kReduceSum) t.sum.addSigned(s.sum);
  if (kFlags & kReduceSumAbs) t.sumAbs.add(s.sumAbs);
  if (kFlags & kReduceSumSq) t.sumSq.add(s.sumSq);
  if (kFlags & kReduceMaxAbs) t.maxAbs = s.maxAbs > t.maxAbs ? s.maxAbs : t.maxAbs;
  if (kFlags & kReduceRef) {
    if (kFlags & kReduceSumAbs) t.refSumAbs.add(s.refSumAbs);
    if (kFlags & kReduceSumSq) t.refSumSq.add(s.refSumSq);
    if (kFlags & kReduceMaxAbs) {
      t.refMaxAbs = s.refMaxAbs > t.refMaxAbs ? s.refMaxAbs : t.refMaxAbs;
    }
  }
  if (kFlags & kReduceCount) t.count += s.count;
}

// Folds one selected 8-bit pixel (a, and b for kReduceDiff/kReduceRef).
template <unsigned kFlags, typename T>
inline void foldPixel(T a, T b, SpanSums& s) {
  static_assert(!((kFlags & kReduceDiff) && (kFlags & kReduceSum)),
                "a signed sum is taken of one image only");
  const uint32_t mag =
      (kFlags & kReduceDiff)
          ? static_cast<uint32_t>(a > b ? int{a} - int{b} : int{b} - int{a})
          : magnitude(a);
  if (kFlags & kReduceSum) s.sum += a;
  if (kFlags & kReduceSumAbs) s.sumAbs += mag;
  if (kFlags & kReduceSumSq) s.sumSq += mag * mag;
  if (kFlags & kReduceMaxAbs) s.maxAbs = mag > s.maxAbs ? mag : s.maxAbs;
  if (kFlags & kReduceRef) {
    const uint32_t ref = magnitude(b);
    if (kFlags & kReduceSumAbs) s.refSumAbs += ref;
    if (kFlags & kReduceSumSq) s.refSumSq += ref * ref;
    if (kFlags & kReduceMaxAbs) s.refMaxAbs = ref > s.refMaxAbs ? ref : s.refMaxAbs;
  }
  if (kFlags & kReduceCount) ++s.count;
}

// Folds one selected 32f pixel. Unselected pixels are never folded, which is
// the same as folding +0.0.
template <unsigned kFlags>
inline void foldPixel(float a, float b, FloatTotals& t) {
  static_assert(!((kFlags & kReduceDiff) && (kFlags & kReduceSum)),
                "a signed sum is taken of one image only");
  const double v = (kFlags & kReduceDiff)
                       ? static_cast<double>(a) - static_cast<double>(b)
                       : static_cast<double>(a);
  const double mag = std::fabs(v);
  if (kFlags & kReduceSum) t.sum += v;
  if (kFlags & kReduceSumAbs) t.sumAbs += mag;
  if (kFlags & kReduceSumSq) t.sumSq += v * v;
  if (kFlags & kReduceMaxAbs) t.maxAbs = mag > t.maxAbs ? mag : t.maxAbs;
  if (kFlags & kReduceRef) {
    const double ref = std::fabs(static_cast<double>(b));
    if (kFlags & kReduceSumAbs) t.refSumAbs += ref;
    if (kFlags & kReduceSumSq) t.refSumSq += ref * ref;
    if (kFlags & kReduceMaxAbs) t.refMaxAbs = ref > t.refMaxAbs ? ref : t.refMaxAbs;
  }
  if (kFlags & kReduceCount) ++t.count;
}

// Pixels x0..x1-1 of one row (pointers at the row starts), 8-bit data.
template <unsigned kFlags, typename T>
inline void reducePixels(const T* a, const T* b, const uint8_t* m,
                         int channel, ptrdiff_t x0, ptrdiff_t x1,
                         SpanSums& s) {
  const ptrdiff_t stride = (kFlags & kReduceC3) ? 3 : 1;
  const ptrdiff_t offset = (kFlags & kReduceC3) ? channel : 0;
  for (ptrdiff_t x = x0; x < x1; ++x) {
    if ((kFlags & kReduceMasked) && m[x] == 0) continue;
    const ptrdiff_t i = x * stride + offset;
    foldPixel<kFlags>(a[i], (kFlags & (kReduceDiff | kReduceRef)) ? b[i] : T{0},
                      s);
  }
}

// The same for 32f data, folding straight into the double totals.
template <unsigned kFlags>
inline void reducePixels(const float* a, const float* b, const uint8_t* m,
                         int channel, ptrdiff_t x0, ptrdiff_t x1,
                         FloatTotals& t) {
  const ptrdiff_t stride = (kFlags & kReduceC3) ? 3 : 1;
  const ptrdiff_t offset = (kFlags & kReduceC3) ? channel : 0;
  for (ptrdiff_t x = x0; x < x1; ++x) {
    if ((kFlags & kReduceMasked) && m[x] == 0) continue;
    const ptrdiff_t i = x * stride + offset;
    foldPixel<kFlags>(a[i], (kFlags & (kReduceDiff | kReduceRef)) ? b[i] : 0.0f,
                      t);
  }
}

// Row pointers of row y; src2 and the mask only where the flags use them.
template <unsigned kFlags, typename T>
struct RowPointers {
  RowPointers(const ReduceImages<T>& im, ptrdiff_t y)
      : a(row(im.src1, im.src1Step, y)),
        b((kFlags & (kReduceDiff | kReduceRef)) ? row(im.src2, im.src2Step, y)
                                                : nullptr),
        m((kFlags & kReduceMasked) ? row(im.mask, im.maskStep, y) : nullptr) {}
  const T* a;
  const T* b;
  const uint8_t* m;
};

// The whole reduction, pixel by pixel. Totals are added to `t`, so a caller
// may start from zero-initialised totals or continue earlier ones.
template <unsigned kFlags, typename T>
void reduce(const ReduceImages<T>& im, ReduceTotals<T>& t) {
  for (ptrdiff_t y = 0; y < im.shape.height; ++y) {
    const RowPointers<kFlags, T> p(im, y);
    if constexpr (std::is_floating_point<T>::value) {
      reducePixels<kFlags>(p.a, p.b, p.m, im.channel, 0, im.shape.width, t);
    } else {
      for (ptrdiff_t x = 0; x < im.shape.width; x += kReduceSpan) {
        const ptrdiff_t end =
            im.shape.width - x > kReduceSpan ? x + kReduceSpan : im.shape.width;
        SpanSums s;
        reducePixels<kFlags>(p.a, p.b, p.m, im.channel, x, end, s);
        flushSpan<kFlags>(s, t);
      }
    }
  }
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_SIMD_REDUCE_SCALAR_H_
