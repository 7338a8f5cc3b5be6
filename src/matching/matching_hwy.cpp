// SPDX-License-Identifier: BSD-3-Clause
// Block kernels of template matching.
//
// 8-bit data: elements are widened to 16-bit lanes and multiplied and paired
// into 32-bit lanes by a widening multiply-add; the 32-bit lanes are summed
// into the 64-bit result after every chunk of kChunk elements, which keeps
// each lane far from overflow. Sums of 8u bytes go through sums of eight
// bytes straight into 64-bit lanes; 8s bytes are biased by 128 first.
// 32f data: terms in double, kept in the sixteen partial sums that the scalar
// twin defines, so every target returns the same value.
// The *Many kernels compute the adjacent, overlapping windows of one result
// column in groups of four that share each template vector; the template and
// bands of windows are widened (8-bit) or converted to double (32f) once into
// a small stack copy instead of once per window.
#include "simd/targets_vnni.h"  // IWYU pragma: keep

#include "matching/matching_kernels.h"

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "matching/matching_hwy.cpp"
#include "derivi6.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "matching/match_template.h"
#include "matching/matching_scalar.h"
#include "simd/simd-inl.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Elements per chunk of 32-bit lane sums: every term is at most 255^2 =
// 65,025 in magnitude, so even a single lane holding the whole chunk stays
// below 2^14 x 65,025 < 2^31, and so does the chunk's total.
constexpr size_t kChunk = size_t{1} << 14;

// Sum over i < n of the 16-bit lane products that `madd` adds for the
// elements at i; `tail` gives the exact term of one element.
template <typename T8, class Madd, class Tail>
HWY_INLINE int64_t PairSum8(const T8* HWY_RESTRICT a, const T8* HWY_RESTRICT b,
                            size_t n, const Madd& madd, const Tail& tail) {
  const hn::ScalableTag<int16_t> d16;
  const hn::Repartition<int32_t, decltype(d16)> d32;
  const size_t lanes = hn::Lanes(d16);
  int64_t total = 0;
  size_t i = 0;
  while (n - i >= lanes) {
    const size_t chunk = n - i < kChunk ? n - i : kChunk;
    const size_t end = i + chunk - chunk % lanes;
    auto acc0 = hn::Zero(d32);
    auto acc1 = hn::Zero(d32);
    for (; i + 2 * lanes <= end; i += 2 * lanes) {
      acc0 = madd(d16, d32, LoadWidened(d16, a + i), LoadWidened(d16, b + i),
                  acc0);
      acc1 = madd(d16, d32, LoadWidened(d16, a + i + lanes),
                  LoadWidened(d16, b + i + lanes), acc1);
    }
    if (i < end) {
      acc0 = madd(d16, d32, LoadWidened(d16, a + i), LoadWidened(d16, b + i),
                  acc0);
      i += lanes;
    }
    total += hn::GetLane(hn::SumOfLanes(d32, hn::Add(acc0, acc1)));
  }
  for (; i < n; ++i) total += tail(a[i], b[i]);
  return total;
}

// Number of adjacent placements one pass of the *Many kernels computes: the
// template vector is loaded once and multiplied against this many windows.
constexpr size_t kGroup = 4;

// Whole groups of kGroup windows a + y * stride (y < count) through
// group(window, windowCopy, templateCopy, y). Where the template and a band
// of at least one group fit `capacity` elements of `copy`, the template and
// each band are converted into it once (convert(src, n, dst)) and the groups
// read the copy; adjacent windows overlap, so a band is far smaller than its
// windows. Other groups read the source itself. Returns the windows done.
template <typename Src, typename Copy, class Convert, class Group>
HWY_INLINE size_t GroupsThroughCopy(const Src* a, size_t stride, const Src* b,
                                    size_t n, size_t count, Copy* copy,
                                    size_t capacity, const Convert& convert,
                                    const Group& group) {
  size_t y = 0;
  const size_t groups = count / kGroup;
  // Windows per band: the template and (band - 1) strides plus one window
  // of elements must fit; each term is checked before it is multiplied.
  size_t band = 0;
  if (groups > 0 && n <= capacity / 2 && stride <= capacity) {
    const size_t room = (capacity - 2 * n) / (stride > 0 ? stride : 1) + 1;
    band = room < groups * kGroup ? room - room % kGroup : groups * kGroup;
  }
  if (band >= kGroup) {
    Copy* const copyB = copy;
    Copy* const copyA = copy + n;
    convert(b, n, copyB);
    while (y + kGroup <= count) {
      const size_t windows =
          count - y < band ? (count - y) - (count - y) % kGroup : band;
      const Src* bandA = a + y * stride;
      convert(bandA, (windows - 1) * stride + n, copyA);
      for (size_t g = 0; g < windows; g += kGroup) {
        group(bandA + g * stride, copyA + g * stride, copyB, y + g);
      }
      y += windows;
    }
  }
  for (; y + kGroup <= count; y += kGroup) group(a + y * stride, a + y * stride, b, y);
  return y;
}

// One vector of 16-bit lanes from 8-bit elements, or from elements already
// widened to 16 bits.
template <class D16>
HWY_INLINE hn::VFromD<D16> Load16(D16 d16, const uint8_t* HWY_RESTRICT p) {
  return LoadWidened(d16, p);
}
template <class D16>
HWY_INLINE hn::VFromD<D16> Load16(D16 d16, const int8_t* HWY_RESTRICT p) {
  return LoadWidened(d16, p);
}
template <class D16>
HWY_INLINE hn::VFromD<D16> Load16(D16 d16, const int16_t* HWY_RESTRICT p) {
  return hn::LoadU(d16, p);
}

// PairSum8 for the kGroup windows a + g * stride against the same b, into
// out[g]. Each window has its own 32-bit lane sums, flushed per chunk as in
// PairSum8, so the results are the same exact integers. The whole vectors
// are read from va and vb, which hold the same elements as a and b, either
// the same bytes or a copy widened to 16 bits; the tails from a and b.
template <typename T8, typename TV, class Madd, class Tail>
HWY_INLINE void PairSum8Group(const T8* HWY_RESTRICT a,
                              const TV* HWY_RESTRICT va, size_t stride,
                              const T8* HWY_RESTRICT b,
                              const TV* HWY_RESTRICT vb, size_t n,
                              const Madd& madd, const Tail& tail,
                              int64_t* HWY_RESTRICT out) {
  const hn::ScalableTag<int16_t> d16;
  const hn::Repartition<int32_t, decltype(d16)> d32;
  const size_t lanes = hn::Lanes(d16);
  const TV* HWY_RESTRICT v0 = va;
  const TV* HWY_RESTRICT v1 = va + stride;
  const TV* HWY_RESTRICT v2 = va + 2 * stride;
  const TV* HWY_RESTRICT v3 = va + 3 * stride;
  const T8* HWY_RESTRICT a0 = a;
  const T8* HWY_RESTRICT a1 = a + stride;
  const T8* HWY_RESTRICT a2 = a + 2 * stride;
  const T8* HWY_RESTRICT a3 = a + 3 * stride;
  int64_t total0 = 0, total1 = 0, total2 = 0, total3 = 0;
  size_t i = 0;
  while (n - i >= lanes) {
    const size_t chunk = n - i < kChunk ? n - i : kChunk;
    const size_t end = i + chunk - chunk % lanes;
    auto acc0 = hn::Zero(d32);
    auto acc1 = hn::Zero(d32);
    auto acc2 = hn::Zero(d32);
    auto acc3 = hn::Zero(d32);
    for (; i < end; i += lanes) {
      const auto bv = Load16(d16, vb + i);
      acc0 = madd(d16, d32, Load16(d16, v0 + i), bv, acc0);
      acc1 = madd(d16, d32, Load16(d16, v1 + i), bv, acc1);
      acc2 = madd(d16, d32, Load16(d16, v2 + i), bv, acc2);
      acc3 = madd(d16, d32, Load16(d16, v3 + i), bv, acc3);
    }
    total0 += hn::GetLane(hn::SumOfLanes(d32, acc0));
    total1 += hn::GetLane(hn::SumOfLanes(d32, acc1));
    total2 += hn::GetLane(hn::SumOfLanes(d32, acc2));
    total3 += hn::GetLane(hn::SumOfLanes(d32, acc3));
  }
  for (; i < n; ++i) {
    total0 += tail(a0[i], b[i]);
    total1 += tail(a1[i], b[i]);
    total2 += tail(a2[i], b[i]);
    total3 += tail(a3[i], b[i]);
  }
  out[0] = total0;
  out[1] = total1;
  out[2] = total2;
  out[3] = total3;
}

// 16-bit elements of the stack copy through which PairSum8Many widens the
// template and a band of windows once instead of once per window: 24 KiB,
// which stays in the first-level cache with the rows being read.
constexpr size_t kWideElements = 12288;

template <typename T8>
HWY_INLINE void WidenTo16(const T8* HWY_RESTRICT p, size_t n,
                          int16_t* HWY_RESTRICT out) {
  const hn::ScalableTag<int16_t> d16;
  const size_t lanes = hn::Lanes(d16);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    hn::StoreU(LoadWidened(d16, p + i), d16, out + i);
  }
  for (; i < n; ++i) out[i] = int16_t{p[i]};
}

// out[y] = PairSum8(a + y * stride, b, n) for y < count: whole groups of
// kGroup windows, then the remaining windows one by one. Where the template
// and a band of at least one group fit the stack copy, they are widened
// into it once and the groups of the band read 16-bit lanes directly;
// adjacent windows overlap, so a band is far smaller than its windows.
template <typename T8, class Madd, class Tail>
HWY_INLINE void PairSum8Many(const T8* a, size_t stride, const T8* b, size_t n,
                             size_t count, const Madd& madd, const Tail& tail,
                             int64_t* out) {
  HWY_ALIGN int16_t wide[kWideElements];
  size_t y = GroupsThroughCopy(
      a, stride, b, n, count, wide, kWideElements,
      [](const T8* p, size_t m, int16_t* to) { WidenTo16(p, m, to); },
      [&](const T8* window, const auto* windowCopy, const auto* tplCopy, size_t at) {
        PairSum8Group(window, windowCopy, stride, b, tplCopy, n, madd, tail, out + at);
      });
  for (; y < count; ++y) out[y] = PairSum8(a + y * stride, b, n, madd, tail);
}

struct CrossCorrStep {
  template <class D16, class D32, class V16, class V32>
  HWY_INLINE V32 operator()(D16, D32 d32, V16 a, V16 b, V32 sum) const {
    return MulPairsAccumulate(d32, a, b, sum);
  }
};

// 8-bit differences lie in -255..255 and fit the 16-bit lanes exactly.
struct CmpBlocksL2Step {
  template <class D16, class D32, class V16, class V32>
  HWY_INLINE V32 operator()(D16, D32 d32, V16 a, V16 b, V32 sum) const {
    const V16 diff = hn::Sub(a, b);
    return MulPairsAccumulate(d32, diff, diff, sum);
  }
};

template <typename T8>
int64_t CrossCorr8(const T8* a, const T8* b, size_t n) {
  return PairSum8(a, b, n, CrossCorrStep(),
                  [](T8 x, T8 y) { return int64_t{int32_t{x} * int32_t{y}}; });
}

template <typename T8>
int64_t CmpBlocksL2_8(const T8* a, const T8* b, size_t n) {
  return PairSum8(a, b, n, CmpBlocksL2Step(), [](T8 x, T8 y) {
    const int32_t d = int32_t{x} - int32_t{y};
    return int64_t{d * d};
  });
}

template <typename T8>
HWY_INLINE int64_t CrossCorrTerm8(T8 x, T8 y) {
  return int64_t{int32_t{x} * int32_t{y}};
}

template <typename T8>
HWY_INLINE int64_t CmpBlocksL2Term8(T8 x, T8 y) {
  const int32_t d = int32_t{x} - int32_t{y};
  return int64_t{d * d};
}

#if HWY_TARGET != HWY_AVX3_DL
void CrossCorrMany8u(const uint8_t* a, size_t stride, const uint8_t* b,
                     size_t n, size_t count, int64_t* out) {
  PairSum8Many(a, stride, b, n, count, CrossCorrStep(),
               CrossCorrTerm8<uint8_t>, out);
}
#endif
void CrossCorrMany8s(const int8_t* a, size_t stride, const int8_t* b, size_t n,
                     size_t count, int64_t* out) {
  PairSum8Many(a, stride, b, n, count, CrossCorrStep(),
               CrossCorrTerm8<int8_t>, out);
}
void CmpBlocksL2Many8u(const uint8_t* a, size_t stride, const uint8_t* b,
                       size_t n, size_t count, int64_t* out) {
  PairSum8Many(a, stride, b, n, count, CmpBlocksL2Step(),
               CmpBlocksL2Term8<uint8_t>, out);
}
void CmpBlocksL2Many8s(const int8_t* a, size_t stride, const int8_t* b,
                       size_t n, size_t count, int64_t* out) {
  PairSum8Many(a, stride, b, n, count, CmpBlocksL2Step(),
               CmpBlocksL2Term8<int8_t>, out);
}

int64_t CrossCorr8u(const uint8_t* a, const uint8_t* b, size_t n) {
  return CrossCorr8(a, b, n);
}
int64_t CrossCorr8s(const int8_t* a, const int8_t* b, size_t n) {
  return CrossCorr8(a, b, n);
}
int64_t CmpBlocksL2_8u(const uint8_t* a, const uint8_t* b, size_t n) {
  return CmpBlocksL2_8(a, b, n);
}
int64_t CmpBlocksL2_8s(const int8_t* a, const int8_t* b, size_t n) {
  return CmpBlocksL2_8(a, b, n);
}

// Sum of n bytes, each XORed with `bias` (0x80 turns int8 into int8 + 128).
HWY_INLINE uint64_t SumBytes(const uint8_t* HWY_RESTRICT p, size_t n,
                             uint8_t bias) {
  const hn::ScalableTag<uint8_t> d8;
  const hn::Repartition<uint64_t, decltype(d8)> d64;
  const auto biasV = hn::Set(d8, bias);
  const size_t lanes = hn::Lanes(d8);
  auto acc0 = hn::Zero(d64);
  auto acc1 = hn::Zero(d64);
  size_t i = 0;
  for (; i + 2 * lanes <= n; i += 2 * lanes) {
    acc0 = hn::Add(acc0, hn::SumsOf8(hn::Xor(hn::LoadU(d8, p + i), biasV)));
    acc1 = hn::Add(acc1,
                   hn::SumsOf8(hn::Xor(hn::LoadU(d8, p + i + lanes), biasV)));
  }
  if (i + lanes <= n) {
    acc0 = hn::Add(acc0, hn::SumsOf8(hn::Xor(hn::LoadU(d8, p + i), biasV)));
    i += lanes;
  }
  uint64_t total = hn::GetLane(hn::SumOfLanes(d64, hn::Add(acc0, acc1)));
  for (; i < n; ++i) total += static_cast<uint8_t>(p[i] ^ bias);
  return total;
}

int64_t SumPixels8u(const uint8_t* p, size_t n) {
  return static_cast<int64_t>(SumBytes(p, n, 0));
}

#if HWY_TARGET == HWY_AVX3_DL
// The byte dot product (VNNI) adds four products of an unsigned and a signed
// byte into each 32-bit lane in one instruction. The template bytes are the
// unsigned operand and the window bytes are moved to the signed range by
// XOR 0x80 (a - 128), so
//   K = sum t (a - 128) + 128 T1,   T1 the template's sum,
// exactly. Every product is at most 255 x 128 in magnitude, so the lanes of a
// chunk of kChunk elements, and their total, stay below 2^30. Highway has no
// such operation, hence the intrinsics; these functions add the VNNI
// feature to this target's (the whole list: clang takes a function's own
// target list in place of the one around it).
#define DERIVI6_VNNI __attribute__((target(HWY_TARGET_STR ",avx512vnni")))

// The totals of four accumulators in the four lanes of one 128-bit vector.
HWY_INLINE __m128i TotalsOf4(__m512i a0, __m512i a1, __m512i a2,
                                          __m512i a3) {
  const __m512i s01 = _mm512_add_epi32(_mm512_unpacklo_epi32(a0, a1),
                                       _mm512_unpackhi_epi32(a0, a1));
  const __m512i s23 = _mm512_add_epi32(_mm512_unpacklo_epi32(a2, a3),
                                       _mm512_unpackhi_epi32(a2, a3));
  const __m512i s = _mm512_add_epi32(_mm512_unpacklo_epi64(s01, s23),
                                     _mm512_unpackhi_epi64(s01, s23));
  const __m256i h = _mm256_add_epi32(_mm512_castsi512_si256(s),
                                     _mm512_extracti64x4_epi64(s, 1));
  return _mm_add_epi32(_mm256_castsi256_si128(h),
                       _mm256_extracti128_si256(h, 1));
}

// Bytes of p + i to p + end, end - i < 64, the others 0; nothing past end
// is read (masked loads do not fault).
HWY_INLINE __m512i LoadPart(const uint8_t* p, size_t i, size_t end) {
  return _mm512_maskz_loadu_epi8(~uint64_t{0} >> (64 - (end - i)), p + i);
}

// The window bytes of LoadPart moved to the signed range. A zero template
// byte makes the product of a masked-out window byte (0 XOR 0x80) vanish, so
// the last part of a window needs no other care.
HWY_INLINE __m512i WindowPart(const uint8_t* p, size_t i, size_t end,
                              __m512i flip) {
  return _mm512_xor_si512(LoadPart(p, i, end), flip);
}

// The vector of window bytes at `at`, moved to the signed range; masked
// where it would reach past `limit`, the end of the last window.
HWY_INLINE __m512i GridVector(const uint8_t* a, size_t at, size_t limit, __m512i flip) {
  return at + 64 <= limit ? _mm512_xor_si512(_mm512_loadu_si512(a + at), flip)
                          : WindowPart(a, at, limit, flip);
}

// G consecutive windows of a residue of CrossCorrGrid8u, the first from
// vector `at` on, into out[0], out[q], ..., out[(G - 1) q]. Each window is
// its own chain of C dot products, so eight windows keep the units busy
// where four would wait on the chains.
template <int C, int G>
DERIVI6_VNNI HWY_INLINE void CrossCorrGridGroup(const uint8_t* a, size_t at, size_t limit,
                                                __m512i flip, const __m512i* t,
                                                int64_t bias, size_t q, int64_t* out) {
  __m512i acc[G];
#pragma GCC unroll 8
  for (int i = 0; i < G; ++i) acc[i] = _mm512_setzero_si512();
#pragma GCC unroll 32
  for (int k = 0; k < C + G - 1; ++k) {
    const __m512i v = GridVector(a, at + 64 * static_cast<size_t>(k), limit, flip);
#pragma GCC unroll 8
    for (int i = 0; i < G; ++i) {
      // Window i puts its template vector k - i on this one.
      if (k - i >= 0 && k - i < C) acc[i] = _mm512_dpbusd_epi32(acc[i], t[k - i], v);
    }
  }
#pragma GCC unroll 2
  for (int i = 0; i < G; i += 4) {
    const __m128i totals = TotalsOf4(acc[i], acc[i + 1], acc[i + 2], acc[i + 3]);
    out[q * static_cast<size_t>(i)] = bias + _mm_extract_epi32(totals, 0);
    out[q * static_cast<size_t>(i + 1)] = bias + _mm_extract_epi32(totals, 1);
    out[q * static_cast<size_t>(i + 2)] = bias + _mm_extract_epi32(totals, 2);
    out[q * static_cast<size_t>(i + 3)] = bias + _mm_extract_epi32(totals, 3);
  }
}

// Windows whose stride divides 64 and which span 2 to 16 vectors. Window
// y + q, q = 64 / stride, starts one vector after window y, so the windows
// y = r, r + q, r + 2q, ... of each residue r read their bytes from one grid
// of vectors, window m of it taking vectors m to m + C - 1. G = 8 (then 4)
// consecutive windows of a residue are formed together from C + G - 1
// vectors, each loaded and moved to the signed range once and multiplied by
// the template part each of the G windows puts on it, instead of G C loads;
// the C template vectors stay in registers. The last template vector is
// zero past n, so the window bytes a vector holds past a window's end add
// nothing; a vector that would reach past the end of the last window is
// loaded masked. Lanes stay below 1024 x 255 x 128 < 2^25.
template <int C>
DERIVI6_VNNI void CrossCorrGrid8u(const uint8_t* a, size_t stride,
                                  const uint8_t* b, size_t n, size_t count,
                                  int64_t* out) {
  const int64_t bias = 128 * static_cast<int64_t>(SumBytes(b, n, 0));
  const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
  __m512i t[C];
#pragma GCC unroll 16
  for (int j = 0; j + 1 < C; ++j) t[j] = _mm512_loadu_si512(b + 64 * j);
  t[C - 1] = LoadPart(b, 64 * (C - 1), n);
  const size_t limit = (count - 1) * stride + n;  // end of the last window
  const size_t q = 64 / stride;
  for (size_t r = 0; r < q && r < count; ++r) {
    const size_t windows = (count - r + q - 1) / q;
    size_t m = 0;
    for (; m + 8 <= windows; m += 8) {
      CrossCorrGridGroup<C, 8>(a, r * stride + 64 * m, limit, flip, t, bias, q,
                               out + r + q * m);
    }
    for (; m + 4 <= windows; m += 4) {
      CrossCorrGridGroup<C, 4>(a, r * stride + 64 * m, limit, flip, t, bias, q,
                               out + r + q * m);
    }
    for (; m < windows; ++m) {
      const size_t at = r * stride + 64 * m;
      __m512i acc = _mm512_setzero_si512();
#pragma GCC unroll 16
      for (int k = 0; k < C; ++k) {
        acc = _mm512_dpbusd_epi32(
            acc, t[k], GridVector(a, at + 64 * static_cast<size_t>(k), limit, flip));
      }
      out[r + q * m] = bias + _mm512_reduce_add_epi32(acc);
    }
  }
}

using GridKernel = void (*)(const uint8_t*, size_t, const uint8_t*, size_t,
                            size_t, int64_t*);
template <size_t... C>
constexpr std::array<GridKernel, sizeof...(C)> GridKernels(std::index_sequence<C...>) {
  return {&CrossCorrGrid8u<static_cast<int>(C) + 2>...};
}

DERIVI6_VNNI void CrossCorrMany8u(const uint8_t* a, size_t stride,
                                  const uint8_t* b, size_t n, size_t count,
                                  int64_t* out) {
  if (count > 0 && stride > 0 && 64 % stride == 0 && n > 64 && n <= 16 * 64) {
    static constexpr std::array<GridKernel, 15> kGrid =
        GridKernels(std::make_index_sequence<15>());
    kGrid[(n + 63) / 64 - 2](a, stride, b, n, count, out);
    return;
  }
  const int64_t bias = 128 * static_cast<int64_t>(SumBytes(b, n, 0));
  const __m512i flip = _mm512_set1_epi8(static_cast<char>(0x80));
  size_t y = 0;
  for (; y + 4 <= count; y += 4) {
    const uint8_t* HWY_RESTRICT a0 = a + y * stride;
    const uint8_t* HWY_RESTRICT a1 = a0 + stride;
    const uint8_t* HWY_RESTRICT a2 = a1 + stride;
    const uint8_t* HWY_RESTRICT a3 = a2 + stride;
    int64_t t0 = bias, t1 = bias, t2 = bias, t3 = bias;
    for (size_t i = 0; i < n;) {
      const size_t end = n - i < kChunk ? n : i + kChunk;
      __m512i acc0 = _mm512_setzero_si512(), acc1 = acc0, acc2 = acc0,
              acc3 = acc0;
      for (; i + 64 <= end; i += 64) {
        const __m512i t = _mm512_loadu_si512(b + i);
        acc0 = _mm512_dpbusd_epi32(
            acc0, t, _mm512_xor_si512(_mm512_loadu_si512(a0 + i), flip));
        acc1 = _mm512_dpbusd_epi32(
            acc1, t, _mm512_xor_si512(_mm512_loadu_si512(a1 + i), flip));
        acc2 = _mm512_dpbusd_epi32(
            acc2, t, _mm512_xor_si512(_mm512_loadu_si512(a2 + i), flip));
        acc3 = _mm512_dpbusd_epi32(
            acc3, t, _mm512_xor_si512(_mm512_loadu_si512(a3 + i), flip));
      }
      if (i < end) {
        const __m512i t = LoadPart(b, i, end);
        acc0 = _mm512_dpbusd_epi32(acc0, t, WindowPart(a0, i, end, flip));
        acc1 = _mm512_dpbusd_epi32(acc1, t, WindowPart(a1, i, end, flip));
        acc2 = _mm512_dpbusd_epi32(acc2, t, WindowPart(a2, i, end, flip));
        acc3 = _mm512_dpbusd_epi32(acc3, t, WindowPart(a3, i, end, flip));
        i = end;
      }
      const __m128i totals = TotalsOf4(acc0, acc1, acc2, acc3);
      t0 += _mm_extract_epi32(totals, 0);
      t1 += _mm_extract_epi32(totals, 1);
      t2 += _mm_extract_epi32(totals, 2);
      t3 += _mm_extract_epi32(totals, 3);
    }
    out[y] = t0;
    out[y + 1] = t1;
    out[y + 2] = t2;
    out[y + 3] = t3;
  }
  for (; y < count; ++y) {
    const uint8_t* HWY_RESTRICT w = a + y * stride;
    int64_t total = bias;
    for (size_t i = 0; i < n;) {
      const size_t end = n - i < kChunk ? n : i + kChunk;
      __m512i acc = _mm512_setzero_si512();
      for (; i + 64 <= end; i += 64) {
        acc = _mm512_dpbusd_epi32(
            acc, _mm512_loadu_si512(b + i),
            _mm512_xor_si512(_mm512_loadu_si512(w + i), flip));
      }
      if (i < end) {
        acc = _mm512_dpbusd_epi32(acc, LoadPart(b, i, end),
                                  WindowPart(w, i, end, flip));
        i = end;
      }
      total += _mm512_reduce_add_epi32(acc);
    }
    out[y] = total;
  }
}
#undef DERIVI6_VNNI
#endif  // HWY_TARGET == HWY_AVX3_DL

int64_t SumPixels8s(const int8_t* p, size_t n) {
  const uint64_t biased =
      SumBytes(reinterpret_cast<const uint8_t*>(p), n, 0x80);
  return static_cast<int64_t>(biased) - 128 * static_cast<int64_t>(n);
}

// Adds vecTerm(d, i) (kLanes double terms for the elements at i) into the
// partial sums of the scalar twin, partial[j] holding the elements i with
// i % kFloatPartials == j: 16 / kLanes vectors, each of kLanes partial
// sums. Returns how many elements it added (whole groups of 16). The
// vectors are named rather than an array: scalable vectors cannot be array
// elements.
template <size_t kLanes, class VecTerm>
HWY_INLINE size_t AddPartials(size_t n, const VecTerm& vecTerm,
                              double* HWY_RESTRICT partial) {
  constexpr size_t kVectors = scalar::kFloatPartials / kLanes;
  static_assert(kVectors * kLanes == scalar::kFloatPartials && kVectors <= 8,
                "partial sums must fill two to sixteen whole vectors of lanes");
  const hn::CappedTag<double, kLanes> dd;
  auto a0 = hn::Zero(dd), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0,
       a6 = a0, a7 = a0;
  size_t i = 0;
  for (; i + scalar::kFloatPartials <= n; i += scalar::kFloatPartials) {
    a0 = hn::Add(a0, vecTerm(dd, i));
    if constexpr (kVectors > 1) a1 = hn::Add(a1, vecTerm(dd, i + kLanes));
    if constexpr (kVectors > 2) {
      a2 = hn::Add(a2, vecTerm(dd, i + 2 * kLanes));
      a3 = hn::Add(a3, vecTerm(dd, i + 3 * kLanes));
    }
    if constexpr (kVectors > 4) {
      a4 = hn::Add(a4, vecTerm(dd, i + 4 * kLanes));
      a5 = hn::Add(a5, vecTerm(dd, i + 5 * kLanes));
      a6 = hn::Add(a6, vecTerm(dd, i + 6 * kLanes));
      a7 = hn::Add(a7, vecTerm(dd, i + 7 * kLanes));
    }
  }
  hn::StoreU(a0, dd, partial);
  if constexpr (kVectors > 1) hn::StoreU(a1, dd, partial + kLanes);
  if constexpr (kVectors > 2) {
    hn::StoreU(a2, dd, partial + 2 * kLanes);
    hn::StoreU(a3, dd, partial + 3 * kLanes);
  }
  if constexpr (kVectors > 4) {
    hn::StoreU(a4, dd, partial + 4 * kLanes);
    hn::StoreU(a5, dd, partial + 5 * kLanes);
    hn::StoreU(a6, dd, partial + 6 * kLanes);
    hn::StoreU(a7, dd, partial + 7 * kLanes);
  }
  return i;
}

// The partial sums over all n elements, combined as the scalar twin does.
// The lanes per vector are a power of two from 2 to 16 fixed by the target
// (x86) or picked from the vector length at run time (scalable vectors,
// capped at 16 lanes), so the partial sums are the same at every width.
template <class VecTerm, class ScalarTerm>
HWY_INLINE double FloatSum(size_t n, const VecTerm& vecTerm,
                           const ScalarTerm& scalarTerm) {
  double partial[scalar::kFloatPartials] = {};
  size_t i = 0;
#if HWY_HAVE_SCALABLE
  const size_t lanes = hn::Lanes(hn::ScalableTag<double>());
  if (lanes >= 16) {
    i = AddPartials<16>(n, vecTerm, partial);
  } else if (lanes >= 8) {
    i = AddPartials<8>(n, vecTerm, partial);
  } else if (lanes >= 4) {
    i = AddPartials<4>(n, vecTerm, partial);
  } else {
    i = AddPartials<2>(n, vecTerm, partial);
  }
#else
  constexpr size_t kLanes = hn::MaxLanes(hn::ScalableTag<double>());
  if constexpr (kLanes >= 2) i = AddPartials<kLanes>(n, vecTerm, partial);
#endif
  for (; i < n; ++i) partial[i % scalar::kFloatPartials] += scalarTerm(i);
  return scalar::combinePartials(partial);
}

template <class DD>
HWY_INLINE hn::VFromD<DD> LoadAsDouble(DD dd, const float* HWY_RESTRICT p) {
  const hn::Rebind<float, DD> df;
  return hn::PromoteTo(dd, hn::LoadU(df, p));
}

template <class DD>
HWY_INLINE hn::VFromD<DD> LoadAsDouble(DD dd, const double* HWY_RESTRICT p) {
  return hn::LoadU(dd, p);
}

double SumPixels32f(const float* p, size_t n) {
  return FloatSum(
      n, [&](auto dd, size_t i) { return LoadAsDouble(dd, p + i); },
      [&](size_t i) { return double{p[i]}; });
}

double CmpBlocksL2_32f(const float* a, const float* b, size_t n) {
  return FloatSum(
      n,
      [&](auto dd, size_t i) {
        const auto d =
            hn::Sub(LoadAsDouble(dd, a + i), LoadAsDouble(dd, b + i));
        return hn::Mul(d, d);
      },
      [&](size_t i) { return scalar::cmpBlocksL2Term(a[i], b[i]); });
}

double CrossCorr32f(const float* a, const float* b, size_t n) {
  return FloatSum(
      n,
      [&](auto dd, size_t i) {
        return hn::Mul(LoadAsDouble(dd, a + i), LoadAsDouble(dd, b + i));
      },
      [&](size_t i) { return double{a[i]} * double{b[i]}; });
}

// The float kernels for the kGroup windows a + g * stride against the same
// b, into out[g], with the same sixteen partial sums per window. The partials
// are formed in slices of one vector: lane j of the slice at k carries
// partial k + j through the elements k + j, k + j + 16, ... in order, so a
// vector of any length up to sixteen doubles adds every term where the
// scalar twin adds it.
// The whole slices are read from va and vb, which hold the elements of a and
// b as they are or converted to double; the tails from a and b.
template <typename TV, class VecTerm, class ScalarTerm>
HWY_INLINE void FloatSumGroup(const float* HWY_RESTRICT a,
                              const TV* HWY_RESTRICT va, size_t stride,
                              const float* HWY_RESTRICT b,
                              const TV* HWY_RESTRICT vb, size_t n,
                              const VecTerm& vecTerm,
                              const ScalarTerm& scalarTerm,
                              double* HWY_RESTRICT out) {
  const hn::CappedTag<double, scalar::kFloatPartials> dd;
  const size_t lanes = hn::Lanes(dd);
  const TV* HWY_RESTRICT a0 = va;
  const TV* HWY_RESTRICT a1 = va + stride;
  const TV* HWY_RESTRICT a2 = va + 2 * stride;
  const TV* HWY_RESTRICT a3 = va + 3 * stride;
  const size_t whole = n - n % scalar::kFloatPartials;
  double partial[kGroup][scalar::kFloatPartials];
  size_t k = 0;
  // Two slices at a time where they fit: eight independent chains of
  // additions instead of four keep the adder busy.
  for (; k + 2 * lanes <= scalar::kFloatPartials; k += 2 * lanes) {
    auto acc0 = hn::Zero(dd), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    auto acc4 = acc0, acc5 = acc0, acc6 = acc0, acc7 = acc0;
    for (size_t i = k; i < whole; i += scalar::kFloatPartials) {
      const size_t j = i + lanes;
      const auto bv = LoadAsDouble(dd, vb + i);
      const auto bw = LoadAsDouble(dd, vb + j);
      acc0 = hn::Add(acc0, vecTerm(LoadAsDouble(dd, a0 + i), bv));
      acc4 = hn::Add(acc4, vecTerm(LoadAsDouble(dd, a0 + j), bw));
      acc1 = hn::Add(acc1, vecTerm(LoadAsDouble(dd, a1 + i), bv));
      acc5 = hn::Add(acc5, vecTerm(LoadAsDouble(dd, a1 + j), bw));
      acc2 = hn::Add(acc2, vecTerm(LoadAsDouble(dd, a2 + i), bv));
      acc6 = hn::Add(acc6, vecTerm(LoadAsDouble(dd, a2 + j), bw));
      acc3 = hn::Add(acc3, vecTerm(LoadAsDouble(dd, a3 + i), bv));
      acc7 = hn::Add(acc7, vecTerm(LoadAsDouble(dd, a3 + j), bw));
    }
    hn::StoreU(acc0, dd, partial[0] + k);
    hn::StoreU(acc4, dd, partial[0] + k + lanes);
    hn::StoreU(acc1, dd, partial[1] + k);
    hn::StoreU(acc5, dd, partial[1] + k + lanes);
    hn::StoreU(acc2, dd, partial[2] + k);
    hn::StoreU(acc6, dd, partial[2] + k + lanes);
    hn::StoreU(acc3, dd, partial[3] + k);
    hn::StoreU(acc7, dd, partial[3] + k + lanes);
  }
  for (; k < scalar::kFloatPartials; k += lanes) {
    auto acc0 = hn::Zero(dd);
    auto acc1 = hn::Zero(dd);
    auto acc2 = hn::Zero(dd);
    auto acc3 = hn::Zero(dd);
    for (size_t i = k; i < whole; i += scalar::kFloatPartials) {
      const auto bv = LoadAsDouble(dd, vb + i);
      acc0 = hn::Add(acc0, vecTerm(LoadAsDouble(dd, a0 + i), bv));
      acc1 = hn::Add(acc1, vecTerm(LoadAsDouble(dd, a1 + i), bv));
      acc2 = hn::Add(acc2, vecTerm(LoadAsDouble(dd, a2 + i), bv));
      acc3 = hn::Add(acc3, vecTerm(LoadAsDouble(dd, a3 + i), bv));
    }
    hn::StoreU(acc0, dd, partial[0] + k);
    hn::StoreU(acc1, dd, partial[1] + k);
    hn::StoreU(acc2, dd, partial[2] + k);
    hn::StoreU(acc3, dd, partial[3] + k);
  }
  for (size_t g = 0; g < kGroup; ++g) {
    const float* ag = a + g * stride;
    for (size_t i = whole; i < n; ++i) {
      partial[g][i - whole] += scalarTerm(ag[i], b[i]);
    }
    out[g] = scalar::combinePartials(partial[g]);
  }
}

struct CrossCorrTermF {
  template <class V>
  HWY_INLINE V operator()(V a, V b) const {
    return hn::Mul(a, b);
  }
};

struct CmpBlocksL2TermF {
  template <class V>
  HWY_INLINE V operator()(V a, V b) const {
    const V d = hn::Sub(a, b);
    return hn::Mul(d, d);
  }
};

// Doubles of the stack copy through which FloatSumMany converts the template
// and a band of windows once: 32 KiB.
constexpr size_t kDoubleElements = 4096;

HWY_INLINE void ConvertToDouble(const float* HWY_RESTRICT p, size_t n,
                                double* HWY_RESTRICT out) {
  const hn::ScalableTag<double> dd;
  const size_t lanes = hn::Lanes(dd);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    hn::StoreU(LoadAsDouble(dd, p + i), dd, out + i);
  }
  for (; i < n; ++i) out[i] = double{p[i]};
}

// out[y] for the windows a + y * stride, y < count: whole groups of kGroup
// windows, banded through the double copy as PairSum8Many does with 16-bit
// lanes, then the remaining windows one by one with `single`.
template <class VecTerm, class ScalarTerm, class Single>
HWY_INLINE void FloatSumMany(const float* a, size_t stride, const float* b,
                             size_t n, size_t count, const VecTerm& vecTerm,
                             const ScalarTerm& scalarTerm,
                             const Single& single, double* out) {
  HWY_ALIGN double wide[kDoubleElements];
  size_t y = GroupsThroughCopy(
      a, stride, b, n, count, wide, kDoubleElements,
      [](const float* p, size_t m, double* to) { ConvertToDouble(p, m, to); },
      [&](const float* window, const auto* windowCopy, const auto* tplCopy, size_t at) {
        FloatSumGroup(window, windowCopy, stride, b, tplCopy, n, vecTerm, scalarTerm,
                      out + at);
      });
  for (; y < count; ++y) out[y] = single(a + y * stride, b, n);
}

void CrossCorrMany32f(const float* a, size_t stride, const float* b, size_t n,
                      size_t count, double* out) {
  FloatSumMany(
      a, stride, b, n, count, CrossCorrTermF(),
      [](float x, float z) { return double{x} * double{z}; }, CrossCorr32f,
      out);
}

void CmpBlocksL2Many32f(const float* a, size_t stride, const float* b,
                        size_t n, size_t count, double* out) {
  FloatSumMany(a, stride, b, n, count, CmpBlocksL2TermF(),
               scalar::cmpBlocksL2Term, CmpBlocksL2_32f, out);
}


// matching::reciprocalSqrt per lane, with the same operations in the same
// order: the start value from the single-precision bit pattern and four
// Newton steps in double where v lies in the normal float range, the square
// root itself elsewhere (NaN included).
// kNormal: the caller knows every v to lie in that range, as the terms of
// 8-bit data do: at least the epsilon 2^-23 and at most about 2^47 (sums of
// squares of at most 2^31 bytes).
template <bool kNormal, class DD>
HWY_INLINE hn::VFromD<DD> ReciprocalSqrt(DD dd, hn::VFromD<DD> v) {
  const hn::Rebind<float, DD> df;
  const hn::RebindToUnsigned<decltype(df)> du;
  const auto normal = hn::And(hn::Ge(v, hn::Set(dd, double{FLT_MIN})),
                              hn::Le(v, hn::Set(dd, double{FLT_MAX})));
  // Lanes outside the range start from 1 so that no step overflows there;
  // their result is the square root's.
  const auto inRange =
      kNormal ? v : hn::IfThenElse(normal, v, hn::Set(dd, 1.0));
  const auto bits = hn::BitCast(du, hn::DemoteTo(df, inRange));
  const auto startBits =
      hn::ShiftRight<1>(hn::Sub(hn::Set(du, 0xBE6F0000u), bits));
  auto y = hn::PromoteTo(dd, hn::BitCast(df, startBits));
  const auto half = hn::Set(dd, 0.5);
  const auto threeHalves = hn::Set(dd, 1.5);
  const auto halfV = hn::Mul(half, inRange);
  for (int step = 0; step < 4; ++step) {
    y = hn::Mul(y, hn::Sub(threeHalves, hn::Mul(hn::Mul(halfV, y), y)));
  }
  // Division and square root are slow, and nearly every lane is normal.
  if (kNormal || hn::AllTrue(dd, normal)) return y;
  return hn::IfThenElse(normal, y,
                        hn::Div(hn::Set(dd, 1.0), hn::Sqrt(v)));
}

template <class DD>
HWY_INLINE hn::VFromD<DD> LoadSum(DD dd, const int64_t* HWY_RESTRICT p) {
  const hn::RebindToSigned<DD> di;
  return hn::ConvertTo(dd, hn::LoadU(di, p));
}

template <class DD>
HWY_INLINE hn::VFromD<DD> LoadSum(DD dd, const double* HWY_RESTRICT p) {
  return hn::LoadU(dd, p);
}

// The window sums S1 and S2 of packed 8-bit sums (matching::packSums).
template <class DD>
HWY_INLINE void LoadPacked(DD dd, const int64_t* HWY_RESTRICT p,
                           hn::VFromD<DD>* s1, hn::VFromD<DD>* s2) {
  const hn::RebindToSigned<DD> di;
  const auto packed = hn::LoadU(di, p);
  const auto low = hn::ShiftRight<32>(hn::ShiftLeft<32>(packed));
  *s1 = hn::ConvertTo(dd, low);
  *s2 = hn::ConvertTo(dd, hn::ShiftRight<32>(hn::Sub(packed, low)));
}

// matching::score<M> of count placements, a vector of them at a time, into
// out[y * outStride]. Every operation is the scalar one in the same order
// (no fused multiply-add), so each result has the same bits. kPacked: s1
// holds packed sums (CoeffNormed only) and s2 is not read.
template <matching::Measure M, bool kPacked = false, typename S>
HWY_INLINE void ScoreColumnOf(const S* HWY_RESTRICT k,
                              const S* HWY_RESTRICT s1,
                              const S* HWY_RESTRICT s2, size_t count,
                              const matching::TemplateTerms& t,
                              float* HWY_RESTRICT out, ptrdiff_t outStride) {
  using matching::Measure;
  constexpr bool kExact = std::is_same<S, int64_t>::value;
  const hn::ScalableTag<double> dd;
  const hn::Rebind<float, decltype(dd)> df;
  const size_t lanes = hn::Lanes(dd);
  const auto epsilon = hn::Set(dd, matching::kEpsilon);
  const auto invN = hn::Set(dd, t.invN);
  const auto t1 = hn::Set(dd, t.t1);
  const auto factor = hn::Set(dd, t.factor);
  // As many floats as the widest vector has doubles (MaxLanes of the
  // narrowed tag can be below Lanes on scalable vectors).
  float scores[HWY_MAX_BYTES / sizeof(double)];
  size_t y = 0;
  for (; y + lanes <= count; y += lanes) {
    const auto kv = LoadSum(dd, k + y);
    hn::VFromD<decltype(dd)> r;
    if constexpr (M == Measure::SqDiff || M == Measure::Corr) {
      r = kv;
    } else if constexpr (M == Measure::SqDiffNormed ||
                         M == Measure::CorrNormed) {
      const auto norm =
          ReciprocalSqrt<kExact>(dd, hn::Add(hn::Abs(LoadSum(dd, s2 + y)), epsilon));
      r = hn::Mul(hn::Mul(kv, norm), factor);
    } else if constexpr (M == Measure::Coeff) {
      r = hn::Sub(kv, hn::Mul(hn::Mul(LoadSum(dd, s1 + y), t1), invN));
    } else {
      hn::VFromD<decltype(dd)> ws1, ws2;
      if constexpr (kPacked) {
        LoadPacked(dd, s1 + y, &ws1, &ws2);
      } else {
        ws1 = LoadSum(dd, s1 + y);
        ws2 = LoadSum(dd, s2 + y);
      }
      const auto centred = hn::Sub(kv, hn::Mul(hn::Mul(ws1, t1), invN));
      const auto energy = hn::Sub(ws2, hn::Mul(hn::Mul(ws1, ws1), invN));
      const auto norm =
          ReciprocalSqrt<kExact>(dd, hn::Add(hn::Abs(energy), epsilon));
      r = hn::Mul(hn::Mul(centred, norm), factor);
    }
    hn::StoreU(hn::DemoteTo(df, r), df, scores);
    for (size_t j = 0; j < lanes; ++j) {
      out[ptrdiff_t(y + j) * outStride] = scores[j];
    }
  }
  for (; y < count; ++y) {
    if constexpr (kPacked) {
      out[ptrdiff_t(y) * outStride] = matching::score<M>(
          double(k[y]), double(matching::packedS1(s1[y])),
          double(matching::packedS2(s1[y])), t);
    } else {
      out[ptrdiff_t(y) * outStride] = matching::score<M>(
          double(k[y]), s1 ? double(s1[y]) : 0.0, s2 ? double(s2[y]) : 0.0, t);
    }
  }
}

template <typename S>
HWY_INLINE void ScoreColumnT(matching::Measure m, const S* k, const S* s1,
                             const S* s2, size_t count,
                             const matching::TemplateTerms& t, float* out,
                             ptrdiff_t outStride) {
  using matching::Measure;
  switch (m) {
    case Measure::SqDiff:
      return ScoreColumnOf<Measure::SqDiff>(k, s1, s2, count, t, out, outStride);
    case Measure::SqDiffNormed:
      return ScoreColumnOf<Measure::SqDiffNormed>(k, s1, s2, count, t, out,
                                                  outStride);
    case Measure::Corr:
      return ScoreColumnOf<Measure::Corr>(k, s1, s2, count, t, out, outStride);
    case Measure::CorrNormed:
      return ScoreColumnOf<Measure::CorrNormed>(k, s1, s2, count, t, out,
                                                outStride);
    case Measure::Coeff:
      return ScoreColumnOf<Measure::Coeff>(k, s1, s2, count, t, out, outStride);
    case Measure::CoeffNormed:
      return ScoreColumnOf<Measure::CoeffNormed>(k, s1, s2, count, t, out,
                                                 outStride);
  }
}

void ScoreColumnExact(matching::Measure m, const int64_t* k, const int64_t* s1,
                      const int64_t* s2, size_t count,
                      const matching::TemplateTerms& t, float* out,
                      ptrdiff_t outStride) {
  ScoreColumnT(m, k, s1, s2, count, t, out, outStride);
}

void ScoreCoeffNormedPacked(const int64_t* k, const int64_t* packed,
                            size_t count, const matching::TemplateTerms& t,
                            float* out, ptrdiff_t outStride) {
  ScoreColumnOf<matching::Measure::CoeffNormed, true>(k, packed, packed, count,
                                                      t, out, outStride);
}

void ScoreColumnDouble(matching::Measure m, const double* k, const double* s1,
                       const double* s2, size_t count,
                       const matching::TemplateTerms& t, float* out,
                       ptrdiff_t outStride) {
  ScoreColumnT(m, k, s1, s2, count, t, out, outStride);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(SumPixels8u);
HWY_EXPORT(SumPixels8s);
HWY_EXPORT(SumPixels32f);
HWY_EXPORT(CmpBlocksL2_8u);
HWY_EXPORT(CmpBlocksL2_8s);
HWY_EXPORT(CmpBlocksL2_32f);
HWY_EXPORT(CrossCorr8u);
HWY_EXPORT(CrossCorr8s);
HWY_EXPORT(CrossCorr32f);
HWY_EXPORT(CrossCorrMany8u);
HWY_EXPORT(CrossCorrMany8s);
HWY_EXPORT(CrossCorrMany32f);
HWY_EXPORT(CmpBlocksL2Many8u);
HWY_EXPORT(CmpBlocksL2Many8s);
HWY_EXPORT(CmpBlocksL2Many32f);
HWY_EXPORT(ScoreColumnExact);
HWY_EXPORT(ScoreCoeffNormedPacked);
HWY_EXPORT(ScoreColumnDouble);

namespace kernels {
namespace {
// A negative length reads nothing, like a length of 0.
size_t lengthOf(ptrdiff_t len) {
  return len > 0 ? static_cast<size_t>(len) : 0;
}
}  // namespace

int64_t sumPixels(const uint8_t* p, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(SumPixels8u)(p, lengthOf(len));
}
int64_t sumPixels(const int8_t* p, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(SumPixels8s)(p, lengthOf(len));
}
double sumPixels(const float* p, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(SumPixels32f)(p, lengthOf(len));
}

int64_t cmpBlocksL2(const uint8_t* a, const uint8_t* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CmpBlocksL2_8u)(a, b, lengthOf(len));
}
int64_t cmpBlocksL2(const int8_t* a, const int8_t* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CmpBlocksL2_8s)(a, b, lengthOf(len));
}
double cmpBlocksL2(const float* a, const float* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CmpBlocksL2_32f)(a, b, lengthOf(len));
}

int64_t crossCorr(const uint8_t* a, const uint8_t* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CrossCorr8u)(a, b, lengthOf(len));
}
int64_t crossCorr(const int8_t* a, const int8_t* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CrossCorr8s)(a, b, lengthOf(len));
}
double crossCorr(const float* a, const float* b, ptrdiff_t len) {
  return HWY_DYNAMIC_DISPATCH(CrossCorr32f)(a, b, lengthOf(len));
}

void crossCorrMany(const uint8_t* a, ptrdiff_t stride, const uint8_t* b,
                   ptrdiff_t len, ptrdiff_t count, int64_t* out) {
  HWY_DYNAMIC_DISPATCH(CrossCorrMany8u)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}
void crossCorrMany(const int8_t* a, ptrdiff_t stride, const int8_t* b,
                   ptrdiff_t len, ptrdiff_t count, int64_t* out) {
  HWY_DYNAMIC_DISPATCH(CrossCorrMany8s)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}
void crossCorrMany(const float* a, ptrdiff_t stride, const float* b,
                   ptrdiff_t len, ptrdiff_t count, double* out) {
  HWY_DYNAMIC_DISPATCH(CrossCorrMany32f)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}
void cmpBlocksL2Many(const uint8_t* a, ptrdiff_t stride, const uint8_t* b,
                     ptrdiff_t len, ptrdiff_t count, int64_t* out) {
  HWY_DYNAMIC_DISPATCH(CmpBlocksL2Many8u)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}
void cmpBlocksL2Many(const int8_t* a, ptrdiff_t stride, const int8_t* b,
                     ptrdiff_t len, ptrdiff_t count, int64_t* out) {
  HWY_DYNAMIC_DISPATCH(CmpBlocksL2Many8s)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}
void cmpBlocksL2Many(const float* a, ptrdiff_t stride, const float* b,
                     ptrdiff_t len, ptrdiff_t count, double* out) {
  HWY_DYNAMIC_DISPATCH(CmpBlocksL2Many32f)
  (a, size_t(stride), b, lengthOf(len), lengthOf(count), out);
}

void scoreColumn(matching::Measure m, const int64_t* k, const int64_t* s1,
                 const int64_t* s2, ptrdiff_t count,
                 const matching::TemplateTerms& terms, float* out,
                 ptrdiff_t outStride) {
  HWY_DYNAMIC_DISPATCH(ScoreColumnExact)
  (m, k, s1, s2, lengthOf(count), terms, out, outStride);
}
void scoreCoeffNormedPacked(const int64_t* k, const int64_t* packed,
                            ptrdiff_t count,
                            const matching::TemplateTerms& terms, float* out,
                            ptrdiff_t outStride) {
  HWY_DYNAMIC_DISPATCH(ScoreCoeffNormedPacked)
  (k, packed, lengthOf(count), terms, out, outStride);
}
void scoreColumn(matching::Measure m, const double* k, const double* s1,
                 const double* s2, ptrdiff_t count,
                 const matching::TemplateTerms& terms, float* out,
                 ptrdiff_t outStride) {
  HWY_DYNAMIC_DISPATCH(ScoreColumnDouble)
  (m, k, s1, s2, lengthOf(count), terms, out, outStride);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
