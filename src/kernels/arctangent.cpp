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

#include "kernels/arctangent.h"

#include <cstddef>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/arctangent.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "kernels/simd-inl.h"

#include "kernels/arctangent_scalar.h"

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

// The octant, numerator and denominator of every lane, from the bit
// patterns. The sign of t is the parity of the three octant bits, the same
// as the negation column of the octant table.
HWY_INLINE TermVectors Terms(VF y, VF x) {
  const DD dd;
  const DF df;
  const DU du;
  const auto yb = hn::BitCast(du, y), xb = hn::BitCast(du, x);
  const auto magnitude = hn::Set(du, arctan::kMagnitude);
  const auto sign = hn::Set(du, arctan::kSign);
  const auto ay = hn::And(yb, magnitude), ax = hn::And(xb, magnitude);
  // Magnitudes have the sign clear, so signed comparison orders them.
  const hn::RebindToSigned<DU> di;
  const auto yMajor = hn::RebindMask(du, hn::Gt(hn::BitCast(di, ay), hn::BitCast(di, ax)));
  const auto xNeg = hn::RebindMask(df, hn::Ne(hn::And(xb, sign), hn::Zero(du)));
  const auto yNeg = hn::RebindMask(df, hn::Ne(hn::And(yb, sign), hn::Zero(du)));
  const auto bothZero = hn::RebindMask(df, hn::Eq(hn::Or(ax, ay), hn::Zero(du)));
  const auto yMajorF = hn::RebindMask(df, yMajor);

  auto pick = [&](int octant) { return hn::Set(df, arctan::kOffset[octant]); };
  const VF posY = hn::IfThenElse(xNeg, hn::IfThenElse(yMajorF, pick(3), pick(2)),
                                 hn::IfThenElse(yMajorF, pick(1), pick(0)));
  const VF negY = hn::IfThenElse(xNeg, hn::IfThenElse(yMajorF, pick(7), pick(6)),
                                 hn::IfThenElse(yMajorF, pick(5), pick(4)));
  const VF offset = hn::IfThenElse(bothZero, pick(0), hn::IfThenElse(yNeg, negY, posY));

  const auto tSign = hn::And(hn::Xor(hn::Xor(yb, xb), hn::IfThenElseZero(yMajor, sign)), sign);
  const auto num = hn::Or(hn::IfThenElse(yMajor, ax, ay), tSign);
  auto den = hn::IfThenElse(yMajor, ay, ax);
  den = hn::IfThenElse(hn::Eq(den, hn::Zero(du)), hn::Set(du, arctan::kOneBits), den);
  return {hn::PromoteTo(dd, offset), hn::PromoteTo(dd, hn::BitCast(df, num)),
          hn::PromoteTo(dd, hn::BitCast(df, den))};
}

HWY_INLINE VF Angle(const TermVectors& e, VD recip) {
  const DD dd;
  const DF df;
  const VD t = hn::Mul(e.num, recip);
  const VD poly = hn::Add(hn::Set(dd, arctan::kA), hn::Mul(hn::Set(dd, arctan::kB), hn::Abs(t)));
  return hn::DemoteTo(df, hn::Add(e.offset, hn::Mul(t, poly)));
}

void FastArctan(const float* y, const float* x, float* dst, size_t len) {
  const DD dd;
  const DF df;
  const size_t lanes = hn::Lanes(dd);
  const VD one = hn::Set(dd, 1.0);
  const VD inf = hn::Set(dd, std::numeric_limits<double>::infinity());
  size_t i = 0;
  if (len >= 4 * lanes) {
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
