// SPDX-License-Identifier: BSD-3-Clause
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

// Terms of a group of lanes (offset, signed numerator of t, denominator with
// zero replaced by 1.0) come back through references rather than in a
// struct: scalable vectors cannot be members or array elements.

// The octant, numerator and denominator of every lane, from the bit
// patterns. The sign of t is the parity of the three octant bits, the same
// as the negation column of the octant table.
template <class DFX, class VFX = hn::Vec<DFX>>
HWY_INLINE void TermsOf(DFX df, VFX y, VFX x, VFX& offsetOut, VFX& numOut,
                        VFX& denOut) {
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
  offsetOut = hn::IfThenElse(bothZero, pick(0), hn::IfThenElse(yNeg, negY, posY));

  const auto tSign = hn::And(hn::Xor(hn::Xor(yb, xb), hn::IfThenElseZero(yMajor, sign)), sign);
  const auto num = hn::Or(hn::IfThenElse(yMajor, ax, ay), tSign);
  auto den = hn::IfThenElse(yMajor, ay, ax);
  den = hn::IfThenElse(hn::Eq(den, hn::Zero(du)), hn::Set(du, arctan::kOneBits), den);
  numOut = hn::BitCast(df, num);
  denOut = hn::BitCast(df, den);
}

// The octant table's offsets and signs of t, repeated to fill the widest
// vector of the target.
template <size_t kN>
struct OctantRows {
  float offset[kN];
  uint32_t sign[kN];
};

template <size_t kN>
constexpr OctantRows<kN> MakeOctantRows() {
  OctantRows<kN> rows{};
  for (size_t i = 0; i < kN; ++i) {
    rows.offset[i] = arctan::kOffset[i % 8];
    rows.sign[i] = arctan::kNegate[i % 8] ? arctan::kSign : 0u;
  }
  return rows;
}

// The same terms through the octant table, as the twin computes them, for
// vectors of at least eight floats: the octant index picks the offset and
// the sign of t with one table lookup each.
template <class DFX>
HWY_INLINE void LoadOctantTables(DFX df, hn::Vec<DFX>& offset,
                                 hn::Vec<hn::RebindToUnsigned<DFX>>& sign) {
  const hn::RebindToUnsigned<DFX> du;
  constexpr size_t kN = HWY_MAX_BYTES / sizeof(hn::TFromD<DFX>);
  static_assert(kN >= 8, "the table has eight entries");
  HWY_ALIGN static constexpr OctantRows<kN> kRows = MakeOctantRows<kN>();
  offset = hn::Load(df, kRows.offset);
  sign = hn::Load(du, kRows.sign);
}

template <class DFX, class VFX = hn::Vec<DFX>,
          class VUX = hn::Vec<hn::RebindToUnsigned<DFX>>>
HWY_INLINE void TermsByTable(DFX df, VFX offsetTable, VUX signTable, VFX y, VFX x,
                             VFX& offsetOut, VFX& numOut, VFX& denOut) {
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
  offsetOut = hn::TableLookupLanes(offsetTable, hn::IndicesFromVec(df, octant));
  const auto tSign = hn::TableLookupLanes(signTable, hn::IndicesFromVec(du, octant));
  const auto yMajorU = hn::RebindMask(du, yMajor);
  const auto num = hn::Or(hn::IfThenElse(yMajorU, ax, ay), tSign);
  // The larger magnitude is zero only when both are.
  const auto den = hn::IfThenElse(bothZero, hn::Set(du, arctan::kOneBits),
                                  hn::IfThenElse(yMajorU, ay, ax));
  numOut = hn::BitCast(df, num);
  denOut = hn::BitCast(df, den);
}

HWY_INLINE void Terms(VF y, VF x, VD& offset, VD& num, VD& den) {
  const DD dd;
  VF offsetF, numF, denF;
  TermsOf(DF(), y, x, offsetF, numF, denF);
  offset = hn::PromoteTo(dd, offsetF);
  num = hn::PromoteTo(dd, numF);
  den = hn::PromoteTo(dd, denF);
}

template <class DDX, class VDX = hn::Vec<DDX>>
HWY_INLINE hn::Vec<hn::Rebind<float, DDX>> AngleOf(DDX dd, VDX offset, VDX num,
                                                   VDX recip) {
  const hn::Rebind<float, DDX> df;
  const auto t = hn::Mul(num, recip);
  const auto poly = hn::Add(hn::Set(dd, arctan::kA), hn::Mul(hn::Set(dd, arctan::kB), hn::Abs(t)));
  return hn::DemoteTo(df, hn::Add(offset, hn::Mul(t, poly)));
}

// Targets with at least four double lanes keep the elements in order: a
// group of four is one 256-bit block of doubles, whose products come from
// swapping neighbouring lanes and then neighbouring pairs. The products of
// four vectors are gathered into one (lane i from vector i mod 4, which holds
// its group's product in every lane), divided once and spread back, so one
// division still serves four groups per double lane. Each reciprocal is the
// same product of the same doubles as in the twin (multiplication commutes
// exactly), so the results are bit for bit the same. Scalable vectors may
// have fewer than four double lanes at run time; then nothing is done here.
#if HWY_TARGET != HWY_SCALAR
template <class DDX>
HWY_INLINE size_t ArctanInOrder(DDX dd, const float* y, const float* x, float* dst,
                                size_t len) {
  const hn::Repartition<float, DDX> dff;  // full float vectors
  const hn::Half<decltype(dff)> dfh;      // as many floats as doubles
  const hn::RebindToSigned<DDX> di;
  using VDX = hn::Vec<DDX>;
  using VFH = hn::Vec<decltype(dfh)>;
  const size_t lanes = hn::Lanes(dd);
  const size_t step = 4 * lanes;
  if (lanes < 4 || len < step) return 0;
  const VDX one = hn::Set(dd, 1.0);
  const VDX inf = hn::Set(dd, std::numeric_limits<double>::infinity());
  constexpr float kFloatInf = std::numeric_limits<float>::infinity();
  hn::Vec<decltype(dff)> offsetTable;
  hn::Vec<hn::RebindToUnsigned<decltype(dff)>> signTable;
  LoadOctantTables(dff, offsetTable, signTable);
  const auto iota = hn::Iota(di, 0);
  const auto lane4 = hn::And(iota, hn::Set(di, 3));
  const auto groupBase = hn::AndNot(hn::Set(di, 3), iota);
  // Lanes 0 1 2 3 -> 2 3 0 1 in every group.
  const auto swapPairs = hn::IndicesFromVec(dd, hn::Xor(iota, hn::Set(di, 2)));
  const auto spread0 = hn::IndicesFromVec(dd, groupBase);
  const auto spread1 = hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 1)));
  const auto spread2 = hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 2)));
  const auto spread3 = hn::IndicesFromVec(dd, hn::Add(groupBase, hn::Set(di, 3)));
  const auto from1 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 1)));
  const auto from2 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 2)));
  const auto from3 = hn::RebindMask(dd, hn::Eq(lane4, hn::Set(di, 3)));
  size_t i = 0;
  for (; i + step <= len; i += step) {
    // Vector k holds the elements at i + k * lanes.
    VDX off0, off1, off2, off3, num0, num1, num2, num3, den0, den1, den2, den3;
    bool allFinite = true;
    const auto load = [&](size_t at, VDX& offLo, VDX& offHi, VDX& numLo, VDX& numHi,
                          VDX& denLo, VDX& denHi) {
      hn::Vec<decltype(dff)> offset, num, den;
      TermsByTable(dff, offsetTable, signTable, hn::LoadU(dff, y + at),
                   hn::LoadU(dff, x + at), offset, num, den);
      allFinite = allFinite && hn::AllTrue(dff, hn::Lt(den, hn::Set(dff, kFloatInf)));
      offLo = hn::PromoteTo(dd, hn::LowerHalf(dfh, offset));
      offHi = hn::PromoteTo(dd, hn::UpperHalf(dfh, offset));
      numLo = hn::PromoteTo(dd, hn::LowerHalf(dfh, num));
      numHi = hn::PromoteTo(dd, hn::UpperHalf(dfh, num));
      denLo = hn::PromoteTo(dd, hn::LowerHalf(dfh, den));
      denHi = hn::PromoteTo(dd, hn::UpperHalf(dfh, den));
    };
    load(i, off0, off1, num0, num1, den0, den1);
    load(i + 2 * lanes, off2, off3, num2, num3, den2, den3);
    // An infinite or NaN denominator takes 1.0 in the products and its own
    // exact reciprocal; with none in the step (the usual case) neither
    // substitution is needed.
    const auto finite = [&](VDX den) { return hn::Lt(den, inf); };  // false for inf, NaN
    // The product of the group's four denominators in every lane, and the
    // two factors that leave out one denominator each.
    const auto products = [&](VDX den, VDX& other, VDX& pairs) {
      VDX d = den;
      if (!allFinite) d = hn::IfThenElse(finite(den), den, one);
      other = hn::Shuffle01(d);                          // d1 d0 d3 d2
      const VDX p = hn::Mul(d, other);                   // p01 p01 p23 p23
      pairs = hn::TableLookupLanes(p, swapPairs);        // p23 p23 p01 p01
      return hn::Mul(p, pairs);
    };
    VDX other0, other1, other2, other3, pairs0, pairs1, pairs2, pairs3;
    const VDX all0 = products(den0, other0, pairs0);
    const VDX all1 = products(den1, other1, pairs1);
    const VDX all2 = products(den2, other2, pairs2);
    const VDX all3 = products(den3, other3, pairs3);
    VDX gathered = hn::IfThenElse(from1, all1, all0);
    gathered = hn::IfThenElse(from2, all2, gathered);
    gathered = hn::IfThenElse(from3, all3, gathered);
    const VDX inv = hn::Div(one, gathered);
    const auto angle = [&](VDX off, VDX num, VDX den, VDX other, VDX pairs,
                           decltype(spread0) spread) -> VFH {
      const VDX r = hn::Mul(hn::TableLookupLanes(inv, spread), hn::Mul(other, pairs));
      if (allFinite) return AngleOf(dd, off, num, r);
      const VDX nonFinite = hn::IfThenZeroElse(hn::Eq(den, inf), den);
      return AngleOf(dd, off, num, hn::IfThenElse(finite(den), r, nonFinite));
    };
    const VFH out0 = angle(off0, num0, den0, other0, pairs0, spread0);
    const VFH out1 = angle(off1, num1, den1, other1, pairs1, spread1);
    const VFH out2 = angle(off2, num2, den2, other2, pairs2, spread2);
    const VFH out3 = angle(off3, num3, den3, other3, pairs3, spread3);
    hn::StoreU(hn::Combine(dff, out1, out0), dff, dst + i);
    hn::StoreU(hn::Combine(dff, out3, out2), dff, dst + i + 2 * lanes);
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
      // Vector k holds element k of each group.
      VF y0, y1, y2, y3, x0, x1, x2, x3;
      hn::LoadInterleaved4(df, y + i, y0, y1, y2, y3);
      hn::LoadInterleaved4(df, x + i, x0, x1, x2, x3);
      VD off0, off1, off2, off3, num0, num1, num2, num3, den0, den1, den2, den3;
      Terms(y0, x0, off0, num0, den0);
      Terms(y1, x1, off1, num1, den1);
      Terms(y2, x2, off2, num2, den2);
      Terms(y3, x3, off3, num3, den3);
      const auto finite = [&](VD den) { return hn::Lt(den, inf); };  // false for inf, NaN
      const auto usable = [&](VD den) { return hn::IfThenElse(finite(den), den, one); };
      const VD d0 = usable(den0), d1 = usable(den1), d2 = usable(den2), d3 = usable(den3);
      const VD p01 = hn::Mul(d0, d1);
      const VD p23 = hn::Mul(d2, d3);
      const VD inv = hn::Div(one, hn::Mul(p01, p23));
      const auto angle = [&](VD off, VD num, VD den, VD r) {
        const VD nonFinite = hn::IfThenZeroElse(hn::Eq(den, inf), den);
        return AngleOf(dd, off, num, hn::IfThenElse(finite(den), r, nonFinite));
      };
      hn::StoreInterleaved4(angle(off0, num0, den0, hn::Mul(inv, hn::Mul(d1, p23))),
                            angle(off1, num1, den1, hn::Mul(inv, hn::Mul(d0, p23))),
                            angle(off2, num2, den2, hn::Mul(inv, hn::Mul(p01, d3))),
                            angle(off3, num3, den3, hn::Mul(inv, hn::Mul(p01, d2))),
                            df, dst + i);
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
