// SPDX-License-Identifier: BSD-3-Clause
// Plain block kernels of template matching: the tails of the vector kernels
// and the reference the tests compare them with.
//
// 8-bit results are exact integers in 64 bits. 32f terms are formed in double
// (a difference is never rounded to single precision before it is squared)
// and added into sixteen interleaved partial sums, element i into partial
// i % 16, which are then combined pairwise in a fixed order. The vector
// kernels keep exactly these partial sums in their lanes, so every SIMD
// target returns the same double as this code, bit for bit.
#ifndef DERIVI6_MATCHING_MATCHING_SCALAR_H_
#define DERIVI6_MATCHING_MATCHING_SCALAR_H_

#include <cstddef>
#include <cstdint>

namespace derivi6 {
namespace scalar {

template <typename T>
inline int64_t sumPixels(const T* p, ptrdiff_t len) {
  int64_t total = 0;
  for (ptrdiff_t i = 0; i < len; ++i) total += p[i];
  return total;
}

template <typename T>
inline int64_t cmpBlocksL2(const T* a, const T* b, ptrdiff_t len) {
  int64_t total = 0;
  for (ptrdiff_t i = 0; i < len; ++i) {
    const int32_t d = int32_t{a[i]} - int32_t{b[i]};
    total += d * d;
  }
  return total;
}

template <typename T>
inline int64_t crossCorr(const T* a, const T* b, ptrdiff_t len) {
  int64_t total = 0;
  for (ptrdiff_t i = 0; i < len; ++i) total += int32_t{a[i]} * int32_t{b[i]};
  return total;
}

// Number of interleaved double partial sums of the 32f kernels.
constexpr size_t kFloatPartials = 16;

// Adds partial[i + half] into partial[i] for half = 8, 4, 2, 1 and returns
// partial[0].
inline double combinePartials(double* partial) {
  for (size_t half = kFloatPartials / 2; half >= 1; half /= 2) {
    for (size_t i = 0; i < half; ++i) partial[i] += partial[i + half];
  }
  return partial[0];
}

// Adds term(i) for i < len into the partial sums and combines them.
template <class Term>
inline double floatSum(ptrdiff_t len, const Term& term) {
  double partial[kFloatPartials] = {};
  for (ptrdiff_t i = 0; i < len; ++i) {
    partial[static_cast<size_t>(i) % kFloatPartials] += term(i);
  }
  return combinePartials(partial);
}

inline double sumPixels(const float* p, ptrdiff_t len) {
  return floatSum(len, [&](ptrdiff_t i) { return double{p[i]}; });
}

inline double cmpBlocksL2Term(float a, float b) {
  const double d = double{a} - double{b};
  return d * d;
}

inline double cmpBlocksL2(const float* a, const float* b, ptrdiff_t len) {
  return floatSum(len,
                  [&](ptrdiff_t i) { return cmpBlocksL2Term(a[i], b[i]); });
}

inline double crossCorr(const float* a, const float* b, ptrdiff_t len) {
  return floatSum(len,
                  [&](ptrdiff_t i) { return double{a[i]} * double{b[i]}; });
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_MATCHING_MATCHING_SCALAR_H_
