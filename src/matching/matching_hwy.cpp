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
#include "matching/matching_kernels.h"

#include <cstddef>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "matching/matching_hwy.cpp"
#include "derivi6.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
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

void CrossCorrMany8u(const uint8_t* a, size_t stride, const uint8_t* b,
                     size_t n, size_t count, int64_t* out) {
  PairSum8Many(a, stride, b, n, count, CrossCorrStep(),
               CrossCorrTerm8<uint8_t>, out);
}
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
  for (size_t k = 0; k < scalar::kFloatPartials; k += lanes) {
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

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
