// SPDX-License-Identifier: BSD-3-Clause
// Gaussian pyramid kernels. A level runs a horizontal pass per source row
// into a ring of rows in the caller's buffer and a vertical pass per output
// row (per pair of output rows up) over the ring. Both passes are vector code;
// the scalar rows of pyramids_scalar.h compute the outputs that read
// reflected pixels and rows shorter than a vector, and a row's last vector is
// moved back to its end rather than leaving a scalar tail. 8-bit sums are
// unsigned 16-bit lanes, float sums float lanes, and the ring keeps the
// channels interleaved so the vertical pass does not care how many there are.
#include "pyramids/pyramids_kernels.h"

#include <algorithm>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pyramids/pyramids_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "core/image.h"
#include "pyramids/pyramids_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D16 = hn::ScalableTag<uint16_t>;
using DF = hn::ScalableTag<float>;
using V16 = hn::Vec<D16>;
using VF = hn::Vec<DF>;
using kernels::PyrRing;

// Vector forms of scalar::Pyr8 and scalar::Pyr32f. Integer sums are exact in
// any order; float sums repeat the scalar order operation for operation.
HWY_INLINE V16 Down5(V16 a, V16 b, V16 c, V16 d, V16 e) {
  const D16 d16;
  return hn::Add(hn::Add(a, e),
                 hn::Add(hn::ShiftLeft<2>(hn::Add(b, d)),
                         hn::Mul(c, hn::Set(d16, 6))));
}
HWY_INLINE VF Down5(VF a, VF b, VF c, VF d, VF e) {
  const DF df;
  return hn::Add(hn::Add(hn::Add(a, e), hn::Mul(hn::Add(b, d), hn::Set(df, 4.0f))),
                 hn::Mul(c, hn::Set(df, 6.0f)));
}
HWY_INLINE V16 UpEven(V16 left, V16 mid, V16 right) {
  const D16 d16;
  return hn::Add(hn::Add(left, right), hn::Mul(mid, hn::Set(d16, 6)));
}
HWY_INLINE VF UpEven(VF left, VF mid, VF right) {
  const DF df;
  return hn::Add(hn::Add(left, right), hn::Mul(mid, hn::Set(df, 6.0f)));
}
HWY_INLINE V16 UpOdd(V16 mid, V16 right) {
  return hn::ShiftLeft<2>(hn::Add(mid, right));
}
HWY_INLINE VF UpOdd(VF mid, VF right) {
  const DF df;
  return hn::Mul(hn::Add(mid, right), hn::Set(df, 4.0f));
}

// ------------------------------------------------------------------------
// Horizontal pass of a level down: output x of channel c sums source pixels
// 2x - 2 .. 2x + 2. Outputs 0 and W/2 - 1 read reflected pixels; a vector of
// outputs x .. x + N - 1 reads pixels 2x - 2 .. 2x + 2N + 1, so vectors cover
// outputs 1 .. W/2 - 2.

// Lane j holds bytes p[2j] | p[2j + 1] << 8: a pixel pair per lane.
HWY_INLINE V16 LoadBytePairs(D16 d, const uint8_t* p) {
  return hn::LoadU(d, reinterpret_cast<const uint16_t*>(p));
}

// Runs the vector body over outputs [1, outWidth - 1) and the scalar row at
// both ends, where the reflected pixels are.
template <class D, class VecBody, class K>
HWY_INLINE void DownRowEdges(D d, const typename K::Src* src, ptrdiff_t width,
                             int channels, typename K::Work* sums, const K& k,
                             const VecBody& vec) {
  const ptrdiff_t outWidth = width / 2;
  const auto one = [&](size_t x) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(x);
    scalar::pyrDownRow(src, width, channels, at, at + 1, sums, k);
  };
  one(0);
  if (outWidth < 2) return;
  ForEachVectorOverlapped(d, 1, static_cast<size_t>(outWidth - 1), vec, one);
  one(static_cast<size_t>(outWidth - 1));
}

template <int C>
void DownRow8(const uint8_t* src, ptrdiff_t width, uint16_t* sums,
              uint8_t bias) {
  const scalar::Pyr8 k{bias};
  const D16 d;
  // Lane j of `before`, `at` and `after` holds the pixel pairs from 2(x+j)-2,
  // 2(x+j) and 2(x+j)+2 on: the five taps are (1 4) (6 4) (1 0) of them.
  const V16 tapsBefore = hn::Set(d, 0x0401), tapsAt = hn::Set(d, 0x0406),
            tapsAfter = hn::Set(d, 0x0001);
  const auto SumPairs = [&](V16 before, V16 at, V16 after) {
    return hn::Add(hn::Add(MulAddBytePairs(before, tapsBefore),
                           MulAddBytePairs(at, tapsAt)),
                   MulAddBytePairs(after, tapsAfter));
  };
  if constexpr (C == 1) {
    const V16 biasPairs = hn::Set(d, static_cast<uint16_t>(bias * 0x0101u));
    DownRowEdges(d, src, width, C, sums, k, [&](size_t x) {
      const uint8_t* p = src + 2 * x;
      const V16 before = hn::Xor(LoadBytePairs(d, p - 2), biasPairs);
      const V16 at = hn::Xor(LoadBytePairs(d, p), biasPairs);
      const V16 after = hn::Xor(LoadBytePairs(d, p + 2), biasPairs);
      hn::StoreU(SumPairs(before, at, after), d, sums + x);
    });
  } else {
#if HWY_TARGET == HWY_SCALAR
    // One lane cannot hold a pixel pair of a 3-channel image.
    scalar::pyrDownRow(src, width, C, 0, width / 2, sums, k);
    (void)SumPairs;
#else
    // Three channel planes of pixel pairs, as for one channel above (one
    // variable per plane: scalable vectors cannot be array elements).
    const hn::Repartition<uint8_t, D16> d8;
    using V8 = hn::Vec<decltype(d8)>;
    const V8 biasBytes = hn::Set(d8, bias);
    const auto plane = [&](V8 c) { return hn::BitCast(d, hn::Xor(c, biasBytes)); };
    // Inlined by request: left to itself GCC calls this body out of line
    // once per vector.
    DownRowEdges(d, src, width, C, sums, k, [&](size_t x) __attribute__((always_inline)) {
      V8 before0, before1, before2, at0, at1, at2, after0, after1, after2;
      hn::LoadInterleaved3(d8, src + 3 * (2 * x - 2), before0, before1, before2);
      hn::LoadInterleaved3(d8, src + 3 * (2 * x), at0, at1, at2);
      hn::LoadInterleaved3(d8, src + 3 * (2 * x + 2), after0, after1, after2);
      const V16 h0 = SumPairs(plane(before0), plane(at0), plane(after0));
      const V16 h1 = SumPairs(plane(before1), plane(at1), plane(after1));
      const V16 h2 = SumPairs(plane(before2), plane(at2), plane(after2));
      hn::StoreInterleaved3(h0, h1, h2, d, sums + 3 * x);
    });
#endif
  }
}

template <int C>
void DownRow32f(const float* src, ptrdiff_t width, float* sums) {
  const scalar::Pyr32f k;
  const DF d;
  if constexpr (C == 1) {
    DownRowEdges(d, src, width, C, sums, k, [&](size_t x) {
      const float* p = src + 2 * x;
      VF evenBefore, oddBefore, evenAt, oddAt, evenAfter, oddAfter;
      hn::LoadInterleaved2(d, p - 2, evenBefore, oddBefore);
      hn::LoadInterleaved2(d, p, evenAt, oddAt);
      hn::LoadInterleaved2(d, p + 2, evenAfter, oddAfter);
      hn::StoreU(Down5(evenBefore, oddBefore, evenAt, oddAt, evenAfter), d,
                 sums + x);
    });
  } else {
#if HWY_TARGET == HWY_SCALAR
    scalar::pyrDownRow(src, width, C, 0, width / 2, sums, k);
#else
    const size_t lanes = hn::Lanes(d);
    // Even and odd pixels of each channel from pixel `pixel` on (one
    // variable per channel: scalable vectors cannot be array elements).
    const auto evenOdd = [&](size_t pixel, VF& even0, VF& odd0, VF& even1,
                             VF& odd1, VF& even2, VF& odd2) {
      VF lo0, lo1, lo2, hi0, hi1, hi2;
      hn::LoadInterleaved3(d, src + 3 * pixel, lo0, lo1, lo2);
      hn::LoadInterleaved3(d, src + 3 * (pixel + lanes), hi0, hi1, hi2);
      even0 = hn::ConcatEven(d, hi0, lo0);
      odd0 = hn::ConcatOdd(d, hi0, lo0);
      even1 = hn::ConcatEven(d, hi1, lo1);
      odd1 = hn::ConcatOdd(d, hi1, lo1);
      even2 = hn::ConcatEven(d, hi2, lo2);
      odd2 = hn::ConcatOdd(d, hi2, lo2);
    };
    DownRowEdges(d, src, width, C, sums, k, [&](size_t x) {
      VF eBefore0, oBefore0, eBefore1, oBefore1, eBefore2, oBefore2;
      VF eAt0, oAt0, eAt1, oAt1, eAt2, oAt2;
      VF eAfter0, oAfter0, eAfter1, oAfter1, eAfter2, oAfter2;
      evenOdd(2 * x - 2, eBefore0, oBefore0, eBefore1, oBefore1, eBefore2, oBefore2);
      evenOdd(2 * x, eAt0, oAt0, eAt1, oAt1, eAt2, oAt2);
      evenOdd(2 * x + 2, eAfter0, oAfter0, eAfter1, oAfter1, eAfter2, oAfter2);
      hn::StoreInterleaved3(Down5(eBefore0, oBefore0, eAt0, oAt0, eAfter0),
                            Down5(eBefore1, oBefore1, eAt1, oAt1, eAfter1),
                            Down5(eBefore2, oBefore2, eAt2, oAt2, eAfter2), d,
                            sums + 3 * x);
    });
#endif
  }
}

// ------------------------------------------------------------------------
// Horizontal pass of a level up: source pixel x gives outputs 2x and 2x + 1
// from pixels x - 1, x and x + 1. Pixel 0 and the last pixel have reflected
// neighbours; a vector of pixels x .. x + N - 1 reads x - 1 .. x + N.

// N pixels of C channels from p on, one work vector per channel (p1 and p2
// are left alone for one channel; scalable vectors cannot be array elements).
template <int C>
HWY_INLINE void LoadPlanes(D16 d, const uint8_t* p, uint8_t bias, V16& p0,
                           V16& p1, V16& p2) {
  const hn::Rebind<uint8_t, D16> d8;
  const auto b = hn::Set(d8, bias);
  if constexpr (C == 1) {
    p0 = hn::PromoteTo(d, hn::Xor(hn::LoadU(d8, p), b));
    (void)p1, (void)p2;
  } else {
    hn::Vec<decltype(d8)> c0, c1, c2;
    hn::LoadInterleaved3(d8, p, c0, c1, c2);
    p0 = hn::PromoteTo(d, hn::Xor(c0, b));
    p1 = hn::PromoteTo(d, hn::Xor(c1, b));
    p2 = hn::PromoteTo(d, hn::Xor(c2, b));
  }
}
template <int C>
HWY_INLINE void LoadPlanes(DF d, const float* p, uint8_t /*bias*/, VF& p0,
                           VF& p1, VF& p2) {
  if constexpr (C == 1) {
    p0 = hn::LoadU(d, p);
    (void)p1, (void)p2;
  } else {
    hn::LoadInterleaved3(d, p, p0, p1, p2);
  }
}

template <int C, class K, class D>
void UpRow(const typename K::Src* src, ptrdiff_t width,
           typename K::Work* sums, const K& k, uint8_t bias) {
  using Work = typename K::Work;
  using V = hn::Vec<D>;
  const D d;
  const size_t lanes = hn::Lanes(d);
  const auto one = [&](size_t x) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(x);
    scalar::pyrUpRow(src, width, C, at, at + 1, sums, k);
  };
  one(0);
  if (width < 2) return;
  ForEachVectorOverlapped(d, 1, static_cast<size_t>(width - 1), [&](size_t x) {
    V left0, left1, left2, mid0, mid1, mid2, right0, right1, right2;
    LoadPlanes<C>(d, src + C * (x - 1), bias, left0, left1, left2);
    LoadPlanes<C>(d, src + C * x, bias, mid0, mid1, mid2);
    LoadPlanes<C>(d, src + C * (x + 1), bias, right0, right1, right2);
    if constexpr (C == 1) {
      hn::StoreInterleaved2(UpEven(left0, mid0, right0), UpOdd(mid0, right0), d,
                            sums + 2 * x);
    } else {
      // Outputs of one channel in pixel order, then the channels
      // interleaved: 2N output pixels in two stores.
      HWY_ALIGN Work zipped[6 * HWY_LANES(Work)];
      hn::StoreInterleaved2(UpEven(left0, mid0, right0), UpOdd(mid0, right0), d,
                            zipped);
      hn::StoreInterleaved2(UpEven(left1, mid1, right1), UpOdd(mid1, right1), d,
                            zipped + 2 * lanes);
      hn::StoreInterleaved2(UpEven(left2, mid2, right2), UpOdd(mid2, right2), d,
                            zipped + 4 * lanes);
      for (size_t half = 0; half < 2; ++half) {
        const Work* z = zipped + lanes * half;
        hn::StoreInterleaved3(hn::LoadU(d, z), hn::LoadU(d, z + 2 * lanes),
                              hn::LoadU(d, z + 4 * lanes), d,
                              sums + 3 * (2 * x + lanes * half));
      }
    }
  }, one);
  one(static_cast<size_t>(width - 1));
}

// ------------------------------------------------------------------------
// Vertical passes: element-wise over the ring rows, channels interleaved.

// The row pointers are copied first: stores through `out` could alias the
// array, which would reload them for every vector.
void DownColumns8(const uint16_t* const rows[5], size_t n, uint8_t* out,
                  uint8_t bias) {
  const uint16_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3],
                 *r4 = rows[4];
  const scalar::Pyr8 k{bias};
  const D16 d;
  const hn::Rebind<uint8_t, D16> d8;
  const hn::RebindToSigned<D16> di;
  const V16 half = hn::Set(d, 128);
  const auto b = hn::Set(d8, bias);
  ForEachVectorOverlapped(
      d, 0, n,
      [&](size_t i) {
        const V16 sum = Down5(hn::LoadU(d, r0 + i), hn::LoadU(d, r1 + i),
                             hn::LoadU(d, r2 + i), hn::LoadU(d, r3 + i),
                             hn::LoadU(d, r4 + i));
        const V16 rounded = hn::ShiftRight<8>(hn::Add(sum, half));
        hn::StoreU(hn::Xor(hn::DemoteTo(d8, hn::BitCast(di, rounded)), b), d8,
                   out + i);
      },
      [&](size_t i) {
        scalar::pyrDownColumns(rows, static_cast<ptrdiff_t>(i),
                               static_cast<ptrdiff_t>(i) + 1, out, k);
      });
}

void DownColumns32f(const float* const rows[5], size_t n, float* out) {
  const float *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3],
              *r4 = rows[4];
  const scalar::Pyr32f k;
  const DF d;
  const VF scale = hn::Set(d, 0.00390625f);
  ForEachVectorOverlapped(
      d, 0, n,
      [&](size_t i) {
        const VF sum = Down5(hn::LoadU(d, r0 + i), hn::LoadU(d, r1 + i),
                             hn::LoadU(d, r2 + i), hn::LoadU(d, r3 + i),
                             hn::LoadU(d, r4 + i));
        hn::StoreU(hn::Mul(sum, scale), d, out + i);
      },
      [&](size_t i) {
        scalar::pyrDownColumns(rows, static_cast<ptrdiff_t>(i),
                               static_cast<ptrdiff_t>(i) + 1, out, k);
      });
}

void UpColumns8(const uint16_t* prev, const uint16_t* mid, const uint16_t* next,
                size_t n, uint8_t* evenRow, uint8_t* oddRow, uint8_t bias) {
  const scalar::Pyr8 k{bias};
  const D16 d;
  const hn::Rebind<uint8_t, D16> d8;
  const hn::RebindToSigned<D16> di;
  const V16 half = hn::Set(d, 32);
  const auto b = hn::Set(d8, bias);
  const auto result = [&](V16 sum) {
    return hn::Xor(hn::DemoteTo(d8, hn::BitCast(di, hn::ShiftRight<6>(hn::Add(sum, half)))), b);
  };
  ForEachVectorOverlapped(
      d, 0, n,
      [&](size_t i) {
        const V16 m = hn::LoadU(d, mid + i), nx = hn::LoadU(d, next + i);
        hn::StoreU(result(UpEven(hn::LoadU(d, prev + i), m, nx)), d8, evenRow + i);
        hn::StoreU(result(UpOdd(m, nx)), d8, oddRow + i);
      },
      [&](size_t i) {
        scalar::pyrUpColumns(prev, mid, next, static_cast<ptrdiff_t>(i),
                             static_cast<ptrdiff_t>(i) + 1, evenRow, oddRow, k);
      });
}

void UpColumns32f(const float* prev, const float* mid, const float* next,
                  size_t n, float* evenRow, float* oddRow) {
  const scalar::Pyr32f k;
  const DF d;
  const VF scale = hn::Set(d, 0.015625f);
  ForEachVectorOverlapped(
      d, 0, n,
      [&](size_t i) {
        const VF m = hn::LoadU(d, mid + i), nx = hn::LoadU(d, next + i);
        hn::StoreU(hn::Mul(UpEven(hn::LoadU(d, prev + i), m, nx), scale), d,
                   evenRow + i);
        hn::StoreU(hn::Mul(UpOdd(m, nx), scale), d, oddRow + i);
      },
      [&](size_t i) {
        scalar::pyrUpColumns(prev, mid, next, static_cast<ptrdiff_t>(i),
                             static_cast<ptrdiff_t>(i) + 1, evenRow, oddRow, k);
      });
}

// ------------------------------------------------------------------------
// Row order of a level. Down: output row y needs the sums of source rows
// 2y - 2 .. 2y + 2 (reflected), so each output row filters up to two new
// source rows and six ring rows hold every row still needed. Up: the pair of
// output rows 2y, 2y + 1 needs source rows y - 1 .. y + 1, three ring rows.

template <typename Work, class RowPass, class ColumnPass>
HWY_INLINE void DownLevel(ptrdiff_t height, const PyrRing& ring,
                          const RowPass& rowPass,
                          const ColumnPass& columnPass) {
  ptrdiff_t filtered = 0;  // source rows [0, filtered) are in the ring
  for (ptrdiff_t y = 0; y < height / 2; ++y) {
    const ptrdiff_t newest = std::min(2 * y + 2, height - 1);
    for (; filtered <= newest; ++filtered) {
      rowPass(filtered, ring.slot<Work>(filtered, kernels::kPyrDownRingRows));
    }
    const Work* taps[5];
    for (int i = 0; i < 5; ++i) {
      taps[i] = ring.slot<Work>(scalar::reflect101(2 * y - 2 + i, height),
                                kernels::kPyrDownRingRows);
    }
    columnPass(taps, y);
  }
}

template <typename Work, class RowPass, class ColumnPass>
HWY_INLINE void UpLevel(ptrdiff_t height, const PyrRing& ring,
                        const RowPass& rowPass, const ColumnPass& columnPass) {
  constexpr int kRows = kernels::kPyrUpRingRows;
  ptrdiff_t filtered = 0;
  for (ptrdiff_t y = 0; y < height; ++y) {
    const ptrdiff_t next = scalar::upRight(y, height);
    for (; filtered <= next; ++filtered) {
      rowPass(filtered, ring.slot<Work>(filtered, kRows));
    }
    columnPass(ring.slot<Work>(scalar::upLeft(y, height), kRows),
               ring.slot<Work>(y, kRows), ring.slot<Work>(next, kRows), y);
  }
}

void PyrDown8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst,
              ptrdiff_t dstStep, Shape shape, int channels, uint8_t bias,
              PyrRing ring) {
  const size_t outElements = static_cast<size_t>(shape.width / 2 * channels);
  const auto columns = [&](const uint16_t* const* taps, ptrdiff_t y) {
    DownColumns8(taps, outElements, row(dst, dstStep, y), bias);
  };
  if (channels == 1) {
    DownLevel<uint16_t>(shape.height, ring, [&](ptrdiff_t r, uint16_t* sums) {
      DownRow8<1>(row(src, srcStep, r), shape.width, sums, bias);
    }, columns);
  } else {
    DownLevel<uint16_t>(shape.height, ring, [&](ptrdiff_t r, uint16_t* sums) {
      DownRow8<3>(row(src, srcStep, r), shape.width, sums, bias);
    }, columns);
  }
}

void PyrDown32f(const float* src, ptrdiff_t srcStep, float* dst,
                ptrdiff_t dstStep, Shape shape, int channels, PyrRing ring) {
  const size_t outElements = static_cast<size_t>(shape.width / 2 * channels);
  const auto columns = [&](const float* const* taps, ptrdiff_t y) {
    DownColumns32f(taps, outElements, row(dst, dstStep, y));
  };
  if (channels == 1) {
    DownLevel<float>(shape.height, ring, [&](ptrdiff_t r, float* sums) {
      DownRow32f<1>(row(src, srcStep, r), shape.width, sums);
    }, columns);
  } else {
    DownLevel<float>(shape.height, ring, [&](ptrdiff_t r, float* sums) {
      DownRow32f<3>(row(src, srcStep, r), shape.width, sums);
    }, columns);
  }
}

void PyrUp8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst,
            ptrdiff_t dstStep, Shape shape, int channels, uint8_t bias,
            PyrRing ring) {
  const scalar::Pyr8 k{bias};
  const size_t outElements = static_cast<size_t>(2 * shape.width * channels);
  const auto columns = [&](const uint16_t* prev, const uint16_t* mid,
                           const uint16_t* next, ptrdiff_t y) {
    UpColumns8(prev, mid, next, outElements, row(dst, dstStep, 2 * y),
               row(dst, dstStep, 2 * y + 1), bias);
  };
  if (channels == 1) {
    UpLevel<uint16_t>(shape.height, ring, [&](ptrdiff_t r, uint16_t* sums) {
      UpRow<1, scalar::Pyr8, D16>(row(src, srcStep, r), shape.width, sums, k, bias);
    }, columns);
  } else {
    UpLevel<uint16_t>(shape.height, ring, [&](ptrdiff_t r, uint16_t* sums) {
      UpRow<3, scalar::Pyr8, D16>(row(src, srcStep, r), shape.width, sums, k, bias);
    }, columns);
  }
}

void PyrUp32f(const float* src, ptrdiff_t srcStep, float* dst,
              ptrdiff_t dstStep, Shape shape, int channels, PyrRing ring) {
  const scalar::Pyr32f k;
  const size_t outElements = static_cast<size_t>(2 * shape.width * channels);
  const auto columns = [&](const float* prev, const float* mid,
                           const float* next, ptrdiff_t y) {
    UpColumns32f(prev, mid, next, outElements, row(dst, dstStep, 2 * y),
                 row(dst, dstStep, 2 * y + 1));
  };
  if (channels == 1) {
    UpLevel<float>(shape.height, ring, [&](ptrdiff_t r, float* sums) {
      UpRow<1, scalar::Pyr32f, DF>(row(src, srcStep, r), shape.width, sums, k, 0);
    }, columns);
  } else {
    UpLevel<float>(shape.height, ring, [&](ptrdiff_t r, float* sums) {
      UpRow<3, scalar::Pyr32f, DF>(row(src, srcStep, r), shape.width, sums, k, 0);
    }, columns);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(PyrDown8);
HWY_EXPORT(PyrDown32f);
HWY_EXPORT(PyrUp8);
HWY_EXPORT(PyrUp32f);

namespace kernels {

// A level down of fewer than two rows or columns has no output; the wrappers
// reject odd sizes, the unchecked kernels must not read a row of width 0.
void pyrDown8(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
              RuxiSize roi, int channels, bool isSigned, void* buffer) {
  if (roi.width < 2 || roi.height < 2) return;
  const PyrRing ring =
      placePyrRing(buffer, ptrdiff_t{roi.width / 2} * channels, 2);
  HWY_DYNAMIC_DISPATCH(PyrDown8)(src, srcStep, dst, dstStep, shapeOf(roi),
                                 channels, isSigned ? 0x80 : 0, ring);
}

void pyrDown32f(const float* src, int srcStep, float* dst, int dstStep,
                RuxiSize roi, int channels, void* buffer) {
  if (roi.width < 2 || roi.height < 2) return;
  const PyrRing ring =
      placePyrRing(buffer, ptrdiff_t{roi.width / 2} * channels, 4);
  HWY_DYNAMIC_DISPATCH(PyrDown32f)(src, srcStep, dst, dstStep, shapeOf(roi),
                                   channels, ring);
}

void pyrUp8(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep,
            RuxiSize roi, int channels, bool isSigned, void* buffer) {
  if (roi.width < 1 || roi.height < 1) return;
  const PyrRing ring =
      placePyrRing(buffer, 2 * ptrdiff_t{roi.width} * channels, 2);
  HWY_DYNAMIC_DISPATCH(PyrUp8)(src, srcStep, dst, dstStep, shapeOf(roi),
                               channels, isSigned ? 0x80 : 0, ring);
}

void pyrUp32f(const float* src, int srcStep, float* dst, int dstStep,
              RuxiSize roi, int channels, void* buffer) {
  if (roi.width < 1 || roi.height < 1) return;
  const PyrRing ring =
      placePyrRing(buffer, 2 * ptrdiff_t{roi.width} * channels, 4);
  HWY_DYNAMIC_DISPATCH(PyrUp32f)(src, srcStep, dst, dstStep, shapeOf(roi),
                                 channels, ring);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
