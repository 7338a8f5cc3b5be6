// SPDX-License-Identifier: BSD-3-Clause
// The filters folder: Sobel, Laplace and box-sum strips over a filter state,
// and the fixed 3x3 Sobel and Scharr derivatives. conv_state.h/.cpp hold the
// state, its constructors and the strip engine, separable.cpp and
// fixed3x3.cpp the checked wrappers, filters_hwy.cpp the per-target kernels
// and their dispatch, filters_scalar.h their scalar twin. The family exports
// no unchecked kernels.
//
// Separable linear-filter kernels: the horizontal pass of one row, the
// vertical combination of ring rows, the running column sums of the box sum
// and the fused fixed 3x3 derivatives. They check nothing: the caller
// guarantees valid pointers, widths >= 1 and rows that hold `width` elements.
#ifndef DERIVI6_FILTERS_FILTERS_KERNELS_H_
#define DERIVI6_FILTERS_FILTERS_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "core/image.h"

namespace derivi6 {
namespace kernels {

// A symmetric (even derivative order) or antisymmetric (odd order) kernel of
// radius 1..3, kept as its right half: tap[i] weighs the element i places
// after the centre; the element i places before it weighs tap[i] (even) or
// -tap[i] (odd). An odd kernel has no centre weight.
//
// Such kernels are evaluated in pair form, which also fixes the order of the
// floating-point operations:
//   even: acc = tap[0] * v(0);              then for i = 1..r
//   odd:  acc = tap[1] * (v(1) - v(-1));    then for i = 2..r
//         acc = acc + tap[i] * (v(i) +/- v(-i)).
template <typename T>
struct HalfKernel {
  int radius;
  bool odd;
  T tap[4];
};
using HalfKernel16 = HalfKernel<int16_t>;
using HalfKernel32f = HalfKernel<float>;

// Horizontal pass of one row: dst[x] = kernel applied around src[x], columns
// left of 0 reading column 0 and right of width - 1 reading column width - 1.
// 8-bit results are exact in 16 bits (|dst| <= 255 x the kernel's absolute
// sum, at most 64).
void filterRow(const uint8_t* src, int16_t* dst, ptrdiff_t width,
               const HalfKernel16& k);
void filterRow(const int8_t* src, int16_t* dst, ptrdiff_t width,
               const HalfKernel16& k);
void filterRow(const float* src, float* dst, ptrdiff_t width,
               const HalfKernel32f& k);

// The rows around one output row: rows[j] is the intermediate row at offset
// j - radius, j = 0..2 radius.
template <typename T>
struct RowStack {
  const T* const* rows;
  HalfKernel<T> k;
};

// Vertical pass: out = kernel a over its rows, plus kernel b over its rows
// when b is given. 16-bit: when `wide` is false the caller has proven that
// every partial sum fits 16 bits; otherwise sums are formed in 32 bits and
// saturated to -32768..32767.
void combineRows(const RowStack<int16_t>& a, const RowStack<int16_t>* b,
                 bool wide, int16_t* out, ptrdiff_t width);
void combineRows(const RowStack<float>& a, const RowStack<float>* b,
                 float* out, ptrdiff_t width);

// One step of a running column sum over a window of rows: the row entering
// the window comes in `io`, the row leaving it in `leaving`. Per column:
// sum = (sum + entering) - leaving; leaving takes the entering row (the ring
// row is recycled in place); io takes the new sum. 16-bit sums must stay
// within 16 bits (box sums of 8-bit pixels do).
void slideColumnSum(int16_t* sum, int16_t* io, int16_t* leaving,
                    ptrdiff_t width);
void slideColumnSum(float* sum, float* io, float* leaving, ptrdiff_t width);

// Box row sum of 32f pixels as the running sum along the row; its rounding
// follows the order of that recurrence, so it has no vector path.
void boxRow(const float* src, float* dst, ptrdiff_t width, int radius);

// Steady-state rows of the Sobel (one ring) and Laplace (two rings)
// filters, where every supplied row completes one destination row. Ring q
// uses table entries q (2 radius + 1) .. q (2 radius + 1) + 2 radius, oldest
// first; ring 0 filters with `horizontal` along rows and `vertical` down
// columns, ring 1 (the Laplace) with the two swapped. For each of `rows`
// source rows the kernel filters the row horizontally into entry 2 radius of
// every ring, writes
//   combineRows({ring 0, vertical}, rings == 2 ? {ring 1, horizontal} : -)
// to the destination row, and advances every ring by one entry, exactly as
// filterRow, combineRows and a rotation of the table per row would.
template <typename T>
struct RingRun {
  void** table;
  int rings;
  HalfKernel<T> horizontal;
  HalfKernel<T> vertical;
  bool wide;  // 16-bit results only: see combineRows
};
void ringRows(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<int16_t>& run);
void ringRows(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<int16_t>& run);
void ringRows(const float* src, ptrdiff_t srcStep, float* dst,
              ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width,
              const RingRun<float>& run);

// 32f ring rows of a call that reads and writes at least this many bytes
// (4 x rows x width each way) run with vectors of at most 32 bytes. Such a
// call streams its rows from beyond the caches, and there the narrower
// vectors were much faster on the AVX-512 machine we measure on (Laplace
// 3x3 at 4096x4096: 8.5 -> 5.9 ms; Sobel 6.1 -> 5.4 ms), while calls that
// stay in cache are faster with full vectors (640x480: 0.074 against
// 0.085 ms); at 1920x1080 (16 MB) both are within noise of each other.
// The results are the same either way.
constexpr uint64_t kNarrowRingBytes = uint64_t{8} << 20;

// Steady-state rows of the box sum: table entries 0 .. 2 radius hold the
// row sums of the window (entry 0 the row about to leave it), entry
// 2 radius + 1 the running column sums. For each of `rows` source rows:
// its row sums go to the destination row, which then takes the new column
// sums (slideColumnSum with entry 0 leaving), and the window advances.
// Destination row i may lie on source row i - L of the same buffer (L >= 1,
// a row already consumed), as the corner functions use it: no source row is
// read after a destination row on it was written.
void boxRows(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table);
void boxRows(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table);
void boxRows(const float* src, ptrdiff_t srcStep, float* dst,
             ptrdiff_t dstStep, ptrdiff_t rows, ptrdiff_t width, int radius,
             void** table);

// Fixed 3x3 derivative of a whole image: horizontal kernel kh, vertical kernel
// kv, borders replicated on all sides; shape.height >= 1. 8-bit: the exact sum
// is shifted right arithmetically by shift (0..31); 32f: it is multiplied by
// 2^-shift (shift >= 0).
void filter3x3(const uint8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel16& kh,
               const HalfKernel16& kv, int shift);
void filter3x3(const int8_t* src, ptrdiff_t srcStep, int16_t* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel16& kh,
               const HalfKernel16& kv, int shift);
void filter3x3(const float* src, ptrdiff_t srcStep, float* dst,
               ptrdiff_t dstStep, Shape shape, const HalfKernel32f& kh,
               const HalfKernel32f& kv, int shift);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_FILTERS_FILTERS_KERNELS_H_
