// Fast arctangent kernel: direction angles in degrees of (x, y) pairs, SIMD
// across elements.
//
// Elements go in groups of four consecutive ones that share one division
// (see arctangent_scalar.h). The vector loop deinterleaves 4 x N elements so
// that lane k of four vectors holds group k: the groups, and therefore every
// rounding, are the same on every target and in the scalar twin, which
// handles the whole groups left over and the padded final group.
//
// Exactness: the twin and the vectors must round the same double products
// and sums; the library is built without contraction into fused
// multiply-adds (-ffp-contract=off) for that reason.

#include "motion_geometry/motion_geometry_kernels.h"

#include <cstddef>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "motion_geometry/arctangent_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/simd-inl.h"

#include "motion_geometry/arctangent_scalar.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Half-width float lanes that promote to full double vectors.
using DD = hn::ScalableTag<double>;
using DF = hn::Rebind<float, DD>;
using DU = hn::Rebind<uint32_t, DD>;
using VF = hn::Vec<DF>;
using VD = hn::Vec<DD>;

struct TermVectors {
  VD offset;
  VD num;  // signed numerator of t
  VD den;  // zero replaced by 1.0
};

// The same terms as floats, for any float tag.
template <class DFX>
struct FloatTerms {
  hn::Vec<DFX> offset, num, den;
};

// The octant, numerator and denominator of every lane, from the bit
// patterns. The sign of t is the parity of the three octant bits, the same
// as the negation column of the octant table.
template <class DFX>
HWY_INLINE FloatTerms<DFX> TermsOf(DFX df, hn::Vec<DFX> y, hn::Vec<DFX> x) {
  const hn::RebindToUnsigned<DFX> du;
  const hn::RebindToSigned<DFX> di;
  const auto yb = hn::BitCast(du, y), xb = hn::BitCast(du, x);
  const auto magnitude = hn::Set(du, arctan::kMagnitude);
  const auto sign = hn::Set(du, arctan::kSign);
  const auto ay = hn::And(yb, magnitude), ax = hn::And(xb, magnitude);
  // Magnitudes have the sign clear, so signed comparison orders them.
  const auto yMajor = hn::RebindMask(du, hn::Gt(hn::BitCast(di, ay), hn::BitCast(di, ax)));
  const auto xNeg = hn::RebindMask(df, hn::Ne(hn::And(xb, sign), hn::Zero(du)));
  const auto yNeg = hn::RebindMask(df, hn::Ne(hn::And(yb, sign), hn::Zero(du)));
  const auto bothZero = hn::RebindMask(df, hn::Eq(hn::Or(ax, ay), hn::Zero(du)));
  const auto yMajorF = hn::RebindMask(df, yMajor);

  auto pick = [&](int octant) { return hn::Set(df, arctan::kOffset[octant]); };
  const auto posY = hn::IfThenElse(xNeg, hn::IfThenElse(yMajorF, pick(3), pick(2)),
                                   hn::IfThenElse(yMajorF, pick(1), pick(0)));
  const auto negY = hn::IfThenElse(xNeg, hn::IfThenElse(yMajorF, pick(7), pick(6)),
                                   hn::IfThenElse(yMajorF, pick(5), pick(4)));
  const auto offset = hn::IfThenElse(bothZero, pick(0), hn::IfThenElse(yNeg, negY, posY));

  const auto tSign = hn::And(hn::Xor(hn::Xor(yb, xb), hn::IfThenElseZero(yMajor, sign)), sign);
  const auto num = hn::Or(hn::IfThenElse(yMajor, ax, ay), tSign);
  auto den = hn::IfThenElse(yMajor, ay, ax);
  den = hn::IfThenElse(hn::Eq(den, hn::Zero(du)), hn::Set(du, arctan::kOneBits), den);
  return {offset, hn::BitCast(df, num), hn::BitCast(df, den)};
}

// The same terms through the octant table, as the twin computes them, for
// vectors of at least eight floats: the octant index picks the offset and
// the sign of t with one table lookup each.
template <class DFX>
struct OctantTables {
  hn::Vec<DFX> offset;
  hn::Vec<hn::RebindToUnsigned<DFX>> sign;
};

template <class DFX>
HWY_INLINE OctantTables<DFX> LoadOctantTables(DFX df) {
  const hn::RebindToUnsigned<DFX> du;
  // Eight entries, repeated to fill the widest vector.
  HWY_ALIGN static constexpr float kOffsets[16] = {
      arctan::kOffset[0], arctan::kOffset[1], arctan::kOffset[2], arctan::kOffset[3],
      arctan::kOffset[4], arctan::kOffset[5], arctan::kOffset[6], arctan::kOffset[7],
      arctan::kOffset[0], arctan::kOffset[1], arctan::kOffset[2], arctan::kOffset[3],
      arctan::kOffset[4], arctan::kOffset[5], arctan::kOffset[6], arctan::kOffset[7]};
  HWY_ALIGN static constexpr uint32_t kSigns[16] = {
      0, arctan::kSign, arctan::kSign, 0, arctan::kSign, 0, 0, arctan::kSign,
      0, arctan::kSign, arctan::kSign, 0, arctan::kSign, 0, 0, arctan::kSign};
  static_assert(!arctan::kNegate[0] && arctan::kNegate[1] && arctan::kNegate[2] &&
                    !arctan::kNegate[3] && arctan::kNegate[4] && !arctan::kNegate[5] &&
                    !arctan::kNegate[6] && arctan::kNegate[7],
                "kSigns follows the negation column of the octant table");
  return {hn::Load(df, kOffsets), hn::Load(du, kSigns)};
}

template <class DFX>
HWY_INLINE FloatTerms<DFX> TermsByTable(DFX df, const OctantTables<DFX>& tables,
                                        hn::Vec<DFX> y, hn::Vec<DFX> x) {
  const hn::RebindToUnsigned<DFX> du;
  const hn::RebindToSigned<DFX> di;
  const auto yb = hn::BitCast(du, y), xb = hn::BitCast(du, x);
  const auto magnitude = hn::Set(du, arctan::kMagnitude);
  const auto ay = hn::And(yb, magnitude), ax = hn::And(xb, magnitude);
  // Magnitudes have the sign clear, so signed comparison orders them.
  const auto yMajor = hn::Gt(hn::BitCast(di, ay), hn::BitCast(di, ax));
  const auto bothZero = hn::Eq(hn::Or(ax, ay), hn::Zero(du));
  // 4 (y sign) + 2 (x sign) + (|y| > |x|), or 0 when both are zero.
  auto octant = hn::BitCast(di, hn::Or(hn::And(hn::ShiftRight<29>(yb), hn::Set(du, 4)),
                                       hn::And(hn::ShiftRight<30>(xb), hn::Set(du, 2))));
  octant = hn::Sub(octant, hn::VecFromMask(di, yMajor));  // a true mask is -1
  octant = hn::IfThenZeroElse(hn::RebindMask(di, bothZero), octant);
  const auto offset = hn::TableLookupLanes(tables.offset, hn::IndicesFromVec(df, octant));
  const auto tSign = hn::TableLookupLanes(tables.sign, hn::IndicesFromVec(du, octant));
  const auto yMajorU = hn::RebindMask(du, yMajor);
  const auto num = hn::Or(hn::IfThenElse(yMajorU, ax, ay), tSign);
  // The larger magnitude is zero only when both are.
  const auto den = hn::IfThenElse(bothZero, hn::Set(du, arctan::kOneBits),
                                  hn::IfThenElse(yMajorU, ay, ax));
  return {offset, hn::BitCast(df, num), hn::BitCast(df, den)};
}

HWY_INLINE TermVectors Terms(VF y, VF x) {
  const DD dd;
  const FloatTerms<DF> f = TermsOf(DF(), y, x);
  return {hn::PromoteTo(dd, f.offset), hn::PromoteTo(dd, f.num), hn::PromoteTo(dd, f.den)};
}

template <class DDX>
struct TermVectorsOf {
  hn::Vec<DDX> offset, num, den;
};

template <class DDX>
HWY_INLINE hn::Vec<hn::Rebind<float, DDX>> AngleOf(DDX dd, const TermVectorsOf<DDX>& e,
                                                   hn::Vec<DDX> recip) {
  const hn::Rebind<float, DDX> df;
  const auto t = hn::Mul(e.num, recip);
  const auto poly = hn::Add(hn::Set(dd, arctan::kA), hn::Mul(hn::Set(dd, arctan::kB), hn::Abs(t)));
  return hn::DemoteTo(df, hn::Add(e.offset, hn::Mul(t, poly)));
}

HWY_INLINE VF Angle(const TermVectors& e, VD recip) {
  return AngleOf(DD(), TermVectorsOf<DD>{e.offset, e.num, e.den}, recip);
}

// Targets with at least four double lanes keep the elements in order: a
// group of four is one 256-bit block of doubles, whose products come from
// swapping neighbouring lanes and then neighbouring pairs. The products of
// four vectors are gathered into one (lane i from vector i mod 4, which holds
// its group's product in every lane), divided once and spread back, so one
// division still serves four groups per double lane. Each reciprocal is the
// same product of the same doubles as in the twin (multiplication commutes
// exactly), so the results are bit for bit the same.
#if HWY_TARGET != HWY_SCALAR
template <class DDX>
HWY_INLINE size_t ArctanInOrder(DDX dd, const float* y, const float* x, float* dst,
                                size_t len) {
  const hn::Repartition<float, DDX> dff;  // full float vectors
  const hn::Half<decltype(dff)> dfh;      // as many floats as doubles
  const hn::RebindToSigned<DDX> di;
  using VDX = hn::Vec<DDX>;
  const size_t lanes = hn::Lanes(dd);
  const size_t step = 4 * lanes;
  if (len < step) return 0;
  const VDX one = hn::Set(dd, 1.0);
  const VDX inf = hn::Set(dd, std::numeric_limits<double>::infinity());
  constexpr float kFloatInf = std::numeric_limits<float>::infinity();
  const OctantTables<hn::Repartition<float, DDX>> tables = LoadOctantTables(dff);
  const auto iota = hn::Iota(di, 0);
  const auto lane4 = hn::And(iota, hn::Set(di, 3));
  const auto groupBase = hn::AndNot(hn::Set(di, 3), iota);
  // Lanes 0 1 2 3 -> 2 3 0 1 in every group.
  const auto swapPairs = hn::IndicesFromVec(dd, hn::Xor(iota, hn::Set(di, 2)));
  decltype(swapPairs) spread[4] = {
      hn::IndicesFromVec(dd, groupBase),
      hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 1))),
      hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 2))),
      hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 3)))};
  const auto from1 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 1)));
  const auto from2 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 2)));
  const auto from3 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 3)));
  size_t i = 0;
  for (; i + step <= len; i += step) {
    VDX off[4], num[4], den[4];
    bool allFinite = true;
    for (int h = 0; h < 2; ++h) {
      const size_t at = i + 2 * static_cast<size_t>(h) * lanes;
      const FloatTerms<hn::Repartition<float, DDX>> f =
          TermsByTable(dff, tables, hn::LoadU(dff, y + at), hn::LoadU(dff, x + at));
      allFinite = allFinite && hn::AllTrue(dff, hn::Lt(f.den, hn::Set(dff, kFloatInf)));
      off[2 * h] = hn::PromoteTo(dd, hn::LowerHalf(dfh, f.offset));
      off[2 * h + 1] = hn::PromoteTo(dd, hn::UpperHalf(dfh, f.offset));
      num[2 * h] = hn::PromoteTo(dd, hn::LowerHalf(dfh, f.num));
      num[2 * h + 1] = hn::PromoteTo(dd, hn::UpperHalf(dfh, f.num));
      den[2 * h] = hn::PromoteTo(dd, hn::LowerHalf(dfh, f.den));
      den[2 * h + 1] = hn::PromoteTo(dd, hn::UpperHalf(dfh, f.den));
    }
    // An infinite or NaN denominator takes 1.0 in the products and its own
    // exact reciprocal; with none in the step (the usual case) neither
    // substitution is needed.
    hn::Mask<DDX> finite[4];
    VDX other[4], pairs[4], all[4];
    for (int k = 0; k < 4; ++k) {
      VDX d = den[k];
      if (!allFinite) {
        finite[k] = hn::Lt(den[k], inf);  // false for infinity and NaN
        d = hn::IfThenElse(finite[k], den[k], one);
      }
      other[k] = hn::Shuffle01(d);                                   // d1 d0 d3 d2
      const VDX p = hn::Mul(d, other[k]);                            // p01 p01 p23 p23
      pairs[k] = hn::TableLookupLanes(p, swapPairs);                 // p23 p23 p01 p01
      all[k] = hn::Mul(p, pairs[k]);
    }
    VDX gathered = hn::IfThenElse(from1, all[1], all[0]);
    gathered = hn::IfThenElse(from2, all[2], gathered);
    gathered = hn::IfThenElse(from3, all[3], gathered);
    const VDX inv = hn::Div(one, gathered);
    hn::Vec<decltype(dfh)> out[4];
    for (int k = 0; k < 4; ++k) {
      const VDX r = hn::Mul(hn::TableLookupLanes(inv, spread[k]), hn::Mul(other[k], pairs[k]));
      const TermVectorsOf<DDX> e{off[k], num[k], den[k]};
      if (allFinite) {
        out[k] = AngleOf(dd, e, r);
      } else {
        const VDX nonFinite = hn::IfThenZeroElse(hn::Eq(den[k], inf), den[k]);
        out[k] = AngleOf(dd, e, hn::IfThenElse(finite[k], r, nonFinite));
      }
    }
    hn::StoreU(hn::Combine(dff, out[1], out[0]), dff, dst + i);
    hn::StoreU(hn::Combine(dff, out[3], out[2]), dff, dst + i + 2 * lanes);
  }
  return i;
}
#endif  // HWY_TARGET != HWY_SCALAR

// The in-order kernel where it applies; it returns how many elements it did.
template <class DDX>
HWY_INLINE size_t MaybeInOrder(DDX dd, const float* y, const float* x, float* dst,
                               size_t len) {
#if HWY_TARGET != HWY_SCALAR
  if constexpr (hn::MaxLanes(DDX()) >= 4) {
    return ArctanInOrder(dd, y, x, dst, len);
  } else
#endif
  {
    (void)dd, (void)y, (void)x, (void)dst, (void)len;
    return 0;
  }
}

void FastArctan(const float* y, const float* x, float* dst, size_t len) {
  const DD dd;
  const DF df;
  const size_t lanes = hn::Lanes(dd);
  const VD one = hn::Set(dd, 1.0);
  const VD inf = hn::Set(dd, std::numeric_limits<double>::infinity());
  size_t i = 0;
  i = MaybeInOrder(dd, y, x, dst, len);
  if (len - i >= 4 * lanes) {
    for (; i <= len - 4 * lanes; i += 4 * lanes) {
      VF y0, y1, y2, y3, x0, x1, x2, x3;
      hn::LoadInterleaved4(df, y + i, y0, y1, y2, y3);
      hn::LoadInterleaved4(df, x + i, x0, x1, x2, x3);
      const TermVectors e[4] = {Terms(y0, x0), Terms(y1, x1), Terms(y2, x2),
                                Terms(y3, x3)};
      hn::Mask<DD> finite[4];
      VD d[4];
      for (int k = 0; k < 4; ++k) {
        finite[k] = hn::Lt(e[k].den, inf);  // false for infinity and NaN
        d[k] = hn::IfThenElse(finite[k], e[k].den, one);
      }
      const VD p01 = hn::Mul(d[0], d[1]);
      const VD p23 = hn::Mul(d[2], d[3]);
      const VD inv = hn::Div(one, hn::Mul(p01, p23));
      const VD r[4] = {hn::Mul(inv, hn::Mul(d[1], p23)), hn::Mul(inv, hn::Mul(d[0], p23)),
                       hn::Mul(inv, hn::Mul(p01, d[3])), hn::Mul(inv, hn::Mul(p01, d[2]))};
      VF out[4];
      for (int k = 0; k < 4; ++k) {
        const VD nonFinite = hn::IfThenZeroElse(hn::Eq(e[k].den, inf), e[k].den);
        out[k] = Angle(e[k], hn::IfThenElse(finite[k], r[k], nonFinite));
      }
      hn::StoreInterleaved4(out[0], out[1], out[2], out[3], df, dst + i);
    }
  }
  for (; i + 4 <= len; i += 4) arctan::group(y + i, x + i, dst + i);
  if (i < len) arctan::partialGroup(y + i, x + i, dst + i, static_cast<int>(len - i));
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(FastArctan);

namespace kernels {

void fastArctan(const float* y, const float* x, float* dst, size_t len) {
  HWY_DYNAMIC_DISPATCH(FastArctan)(y, x, dst, len);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
