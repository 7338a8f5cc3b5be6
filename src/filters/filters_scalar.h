// SPDX-License-Identifier: BSD-3-Clause
// Per-pixel linear-filter arithmetic: the borders and tails of the vector
// kernels and the reference the tests compare them with. Every function here
// evaluates in the order documented with HalfKernel, so the vector paths can
// match it bit for bit, floats included.
#ifndef DERIVI6_FILTERS_FILTERS_SCALAR_H_
#define DERIVI6_FILTERS_FILTERS_SCALAR_H_

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "filters/filters_kernels.h"

namespace derivi6 {
namespace scalar {

// Column x + d limited to 0..width - 1 (the replicated border). Written so
// that no intermediate leaves the range of x, even for the widest rows.
inline ptrdiff_t clampColumn(ptrdiff_t x, int d, ptrdiff_t width) {
  if (d < 0) return x < -d ? 0 : x + d;
  return x >= width - d ? width - 1 : x + d;
}

// 8-bit data are summed exactly in 32 bits, floats in single precision.
template <typename T>
struct Accumulator {
  using type = int32_t;
};
template <>
struct Accumulator<float> {
  using type = float;
};

// Pair-form evaluation of a half kernel; at(i) gives the value at offset i.
template <typename T, typename At>
inline typename Accumulator<T>::type applyHalfKernel(
    const kernels::HalfKernel<T>& k, const At& at) {
  using A = typename Accumulator<T>::type;
  A acc;
  int i;
  if (k.odd) {
    acc = A(k.tap[1]) * (A(at(1)) - A(at(-1)));
    i = 2;
  } else {
    acc = A(k.tap[0]) * A(at(0));
    i = 1;
  }
  for (; i <= k.radius; ++i) {
    const A pair = k.odd ? A(at(i)) - A(at(-i)) : A(at(i)) + A(at(-i));
    acc = acc + A(k.tap[i]) * pair;
  }
  return acc;
}

inline int16_t saturate16(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// One element of the horizontal pass.
template <typename Src, typename T>
inline T filterAt(const Src* src, ptrdiff_t width, ptrdiff_t x,
                  const kernels::HalfKernel<T>& k) {
  return static_cast<T>(applyHalfKernel(
      k, [&](int d) { return src[clampColumn(x, d, width)]; }));
}

// One element of the vertical pass over 16-bit rows, saturated.
inline int16_t combineAt(const kernels::RowStack<int16_t>& a,
                         const kernels::RowStack<int16_t>* b, ptrdiff_t x) {
  const auto column = [x](const kernels::RowStack<int16_t>& s) {
    return applyHalfKernel(
        s.k, [&](int d) { return s.rows[s.k.radius + d][x]; });
  };
  int32_t sum = column(a);
  if (b != nullptr) sum += column(*b);
  return saturate16(sum);
}

inline float combineAt(const kernels::RowStack<float>& a,
                       const kernels::RowStack<float>* b, ptrdiff_t x) {
  const auto column = [x](const kernels::RowStack<float>& s) {
    return applyHalfKernel(
        s.k, [&](int d) { return s.rows[s.k.radius + d][x]; });
  };
  const float sum = column(a);
  return b == nullptr ? sum : sum + column(*b);
}

// One column of kernels::slideColumnSum.
inline void slideAt(int16_t* sum, int16_t* io, int16_t* leaving, ptrdiff_t x) {
  const int16_t entering = io[x];
  sum[x] = static_cast<int16_t>(sum[x] + entering - leaving[x]);
  leaving[x] = entering;
  io[x] = sum[x];
}

inline void slideAt(float* sum, float* io, float* leaving, ptrdiff_t x) {
  const float entering = io[x];
  sum[x] = (sum[x] + entering) - leaving[x];
  leaving[x] = entering;
  io[x] = sum[x];
}

// Box row sum as the running recurrence: hb(0) = (r + 1) src(0) + src(1) +
// ... + src(r); hb(x) = (hb(x - 1) + src(x + r)) - src(x - r - 1), columns
// clamped. boxRowFirst gives hb(0); boxRowRange continues from hb(from - 1)
// over columns [from, to) and returns hb(to - 1), so a row can be finished
// where a vector path left it.
template <typename T>
inline T boxRowFirst(const T* src, ptrdiff_t width, int radius) {
  T hb = static_cast<T>(radius + 1) * src[0];
  for (int i = 1; i <= radius; ++i) hb = hb + src[clampColumn(0, i, width)];
  return hb;
}

template <typename T>
inline T boxRowRange(const T* src, T* dst, ptrdiff_t width, int radius,
                     ptrdiff_t from, ptrdiff_t to, T hb) {
  for (ptrdiff_t x = from; x < to; ++x) {
    hb = (hb + src[clampColumn(x, radius, width)]) -
         src[clampColumn(x, -radius - 1, width)];
    dst[x] = hb;
  }
  return hb;
}

template <typename T>
inline void boxRow(const T* src, T* dst, ptrdiff_t width, int radius) {
  const T hb = boxRowFirst(src, width, radius);
  dst[0] = hb;
  boxRowRange(src, dst, width, radius, 1, width, hb);
}

// Scaling of a finished fixed 3x3 sum. 8-bit: arithmetic shift by the low
// five bits, low 16 bits kept (the 8-bit sums fit 16 bits, so nothing is
// lost). 32f: times 2^-shift, rounded once.
inline int16_t scaleSum(int32_t sum, int shift) {
  return static_cast<int16_t>(sum >> (shift & 31));
}
inline float scaleSum(float sum, int shift) {
  if (shift == 0) return sum;
  if (shift <= 126) return sum * std::ldexp(1.0f, -shift);
  return std::ldexp(sum, -shift);
}

// One element of a fixed 3x3 filter; rows[0..2] are the rows above, at and
// below the output row (already clamped to the image).
template <typename Src, typename T>
inline T filter3x3At(const Src* const* rows, ptrdiff_t width, ptrdiff_t x,
                     const kernels::HalfKernel<T>& kh,
                     const kernels::HalfKernel<T>& kv, int shift) {
  typename Accumulator<T>::type h[3];
  for (int i = 0; i < 3; ++i) {
    h[i] = applyHalfKernel(
        kh, [&](int d) { return rows[i][clampColumn(x, d, width)]; });
  }
  const auto v = applyHalfKernel(kv, [&](int d) { return h[1 + d]; });
  return scaleSum(v, shift);
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_FILTERS_FILTERS_SCALAR_H_
