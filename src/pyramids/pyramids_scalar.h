// SPDX-License-Identifier: BSD-3-Clause
// Plain Gaussian pyramid rows: the edges and tails of the vector kernels and
// the reference the tests compare them with.
//
// Both directions use the taps (1 4 6 4 1). Images are extended by reflection
// about their first and last pixel without repeating it (-1 -> 1, n -> n - 2);
// a level up applies that rule on the zero-inserted grid of twice the size,
// which in source pixels makes the left neighbour of pixel 0 pixel 1 (pixel 0
// when the row has one pixel) and the right neighbour of the last pixel the
// last pixel itself.
//
// 8-bit data are summed exactly: 8s values are biased by 128 (xor 0x80) onto
// 8u and the result biased back, which gives the arithmetic-shift rounding of
// the signed sum because the weights sum to a power of two. Every sum fits 16
// bits: at most 255 x 256 + 128 down and 255 x 64 + 32 up. Float sums are
// formed in one fixed order that the vector kernels repeat operation for
// operation.
#ifndef DERIVI6_PYRAMIDS_PYRAMIDS_SCALAR_H_
#define DERIVI6_PYRAMIDS_PYRAMIDS_SCALAR_H_

#include <cstddef>
#include <cstdint>

namespace derivi6 {
namespace scalar {

// Index i of a row of n >= 1 pixels, reflected about both ends.
inline ptrdiff_t reflect101(ptrdiff_t i, ptrdiff_t n) {
  if (n == 1) return 0;
  while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
  return i;
}

// Neighbours of source pixel x of a level up, in source pixels.
inline ptrdiff_t upLeft(ptrdiff_t x, ptrdiff_t n) {
  return x > 0 ? x - 1 : (n > 1 ? 1 : 0);
}
inline ptrdiff_t upRight(ptrdiff_t x, ptrdiff_t n) {
  return x + 1 < n ? x + 1 : n - 1;
}

// Arithmetic of 8u and 8s levels in biased unsigned form.
struct Pyr8 {
  using Src = uint8_t;
  using Work = uint16_t;
  using Acc = int;
  uint8_t bias;  // 0 for 8u, 0x80 for 8s

  Acc load(uint8_t v) const { return v ^ bias; }
  static Acc down5(Acc a, Acc b, Acc c, Acc d, Acc e) {
    return a + e + 4 * (b + d) + 6 * c;
  }
  static Acc upEven(Acc left, Acc mid, Acc right) {
    return left + right + 6 * mid;
  }
  static Acc upOdd(Acc mid, Acc right) { return 4 * (mid + right); }
  uint8_t downResult(Acc s) const {
    return static_cast<uint8_t>(((s + 128) >> 8) ^ bias);
  }
  uint8_t upResult(Acc s) const {
    return static_cast<uint8_t>(((s + 32) >> 6) ^ bias);
  }
};

// Arithmetic of 32f levels.
struct Pyr32f {
  using Src = float;
  using Work = float;
  using Acc = float;

  Acc load(float v) const { return v; }
  static Acc down5(Acc a, Acc b, Acc c, Acc d, Acc e) {
    return ((a + e) + (b + d) * 4.0f) + c * 6.0f;
  }
  static Acc upEven(Acc left, Acc mid, Acc right) {
    return (left + right) + mid * 6.0f;
  }
  static Acc upOdd(Acc mid, Acc right) { return (mid + right) * 4.0f; }
  float downResult(Acc s) const { return s * 0.00390625f; }
  float upResult(Acc s) const { return s * 0.015625f; }
};

// Horizontal sums of output pixels [x0, x1) of a level down of a source row
// of `width` pixels with `channels` interleaved channels.
template <class K>
void pyrDownRow(const typename K::Src* src, ptrdiff_t width, int channels,
                ptrdiff_t x0, ptrdiff_t x1, typename K::Work* sums,
                const K& k) {
  for (ptrdiff_t x = x0; x < x1; ++x) {
    for (int c = 0; c < channels; ++c) {
      const auto at = [&](ptrdiff_t px) {
        return k.load(src[reflect101(px, width) * channels + c]);
      };
      sums[x * channels + c] = static_cast<typename K::Work>(K::down5(
          at(2 * x - 2), at(2 * x - 1), at(2 * x), at(2 * x + 1),
          at(2 * x + 2)));
    }
  }
}

// Output elements [i0, i1) of a level down from the sums of five rows.
template <class K>
void pyrDownColumns(const typename K::Work* const rows[5], ptrdiff_t i0,
                    ptrdiff_t i1, typename K::Src* dst, const K& k) {
  for (ptrdiff_t i = i0; i < i1; ++i) {
    dst[i] = k.downResult(
        K::down5(rows[0][i], rows[1][i], rows[2][i], rows[3][i], rows[4][i]));
  }
}

// Horizontal sums of source pixels [x0, x1) of a level up: output pixels 2x
// and 2x + 1 of a row twice as wide.
template <class K>
void pyrUpRow(const typename K::Src* src, ptrdiff_t width, int channels,
              ptrdiff_t x0, ptrdiff_t x1, typename K::Work* sums, const K& k) {
  using Work = typename K::Work;
  for (ptrdiff_t x = x0; x < x1; ++x) {
    const ptrdiff_t l = upLeft(x, width), r = upRight(x, width);
    for (int c = 0; c < channels; ++c) {
      const auto left = k.load(src[l * channels + c]);
      const auto mid = k.load(src[x * channels + c]);
      const auto right = k.load(src[r * channels + c]);
      sums[2 * x * channels + c] =
          static_cast<Work>(K::upEven(left, mid, right));
      sums[(2 * x + 1) * channels + c] = static_cast<Work>(K::upOdd(mid, right));
    }
  }
}

// Output elements [i0, i1) of the two rows 2y and 2y + 1 of a level up from
// the sums of source rows y - 1, y and y + 1 (reflected).
template <class K>
void pyrUpColumns(const typename K::Work* prev, const typename K::Work* mid,
                  const typename K::Work* next, ptrdiff_t i0, ptrdiff_t i1,
                  typename K::Src* evenRow, typename K::Src* oddRow,
                  const K& k) {
  for (ptrdiff_t i = i0; i < i1; ++i) {
    evenRow[i] = k.upResult(K::upEven(prev[i], mid[i], next[i]));
    oddRow[i] = k.upResult(K::upOdd(mid[i], next[i]));
  }
}

}  // namespace scalar
}  // namespace derivi6

#endif  // DERIVI6_PYRAMIDS_PYRAMIDS_SCALAR_H_
