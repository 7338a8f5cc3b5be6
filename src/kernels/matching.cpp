// Block kernels of template matching.
//
// 8-bit data: elements are widened to 16-bit lanes and multiplied and paired
// into 32-bit lanes by a widening multiply-add; the 32-bit lanes are summed
// into the 64-bit result after every chunk of kChunk elements, which keeps
// each lane far from overflow. Sums of 8u bytes go through sums of eight
// bytes straight into 64-bit lanes; 8s bytes are biased by 128 first.
// 32f data: terms in double, kept in the sixteen partial sums that the scalar
// twin defines, so every target returns the same value.
#include "kernels/matching.h"

#include <cstddef>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/matching.cpp"
#include "derivi6.h"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kernels/matching_scalar.h"
#include "kernels/simd-inl.h"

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

}  // namespace kernels
}  // namespace derivi6

using namespace derivi6;

extern "C" {

// The 8u sum is returned modulo 2^32, the width of its result.
uint32_t m6_rxcvSumPixels_8u_C1(const Rux8u* p, int len) {
  return static_cast<uint32_t>(kernels::sumPixels(p, len));
}
int32_t m6_rxcvSumPixels_8s_C1(const Rux8s* p, int len) {
  return static_cast<int32_t>(kernels::sumPixels(p, len));
}
uint64_t m6_rxcvCmpBlocksL2_8u_C1(const Rux8u* a, const Rux8u* b, int len) {
  return static_cast<uint64_t>(kernels::cmpBlocksL2(a, b, len));
}
uint64_t m6_rxcvCmpBlocksL2_8s_C1(const Rux8s* a, const Rux8s* b, int len) {
  return static_cast<uint64_t>(kernels::cmpBlocksL2(a, b, len));
}
uint64_t m6_rxcvCrossCorr_8u_C1(const Rux8u* a, const Rux8u* b, int len) {
  return static_cast<uint64_t>(kernels::crossCorr(a, b, len));
}
int64_t m6_rxcvCrossCorr_8s_C1(const Rux8s* a, const Rux8s* b, int len) {
  return kernels::crossCorr(a, b, len);
}
Rux64f rxcvSumPixels_32f_C1(const Rux32f* p, int len) {
  return kernels::sumPixels(p, len);
}
Rux64f rxcvCmpBlocksL2_32f_C1(const Rux32f* a, const Rux32f* b, int len) {
  return kernels::cmpBlocksL2(a, b, len);
}
Rux64f rxcvCrossCorr_32f_C1(const Rux32f* a, const Rux32f* b, int len) {
  return kernels::crossCorr(a, b, len);
}

}  // extern "C"
#endif  // HWY_ONCE
