// SPDX-License-Identifier: BSD-3-Clause
// Norms of the masked pixels of an image, of the difference of two images,
// and relative norms.
//
// A pixel takes part when its mask byte is nonzero; C3CMR variants read only
// element coi - 1 of each 3-element pixel. With v the pixel value (or the
// difference d = a - b of the two sources, computed in double for 32f) the
// norms are max |v| (Inf), sum |v| (L1) and sqrt(sum v^2) (L2); |v| of 8s
// data is taken in the unsigned range, so |-128| = 128. An empty selection
// gives 0.0. A relative norm divides the difference norm by the same norm of
// the second image; when that reference is zero the difference norm is
// scaled by 2^52 instead (L2: sqrt(sum d^2 x 2^52)), so identical images
// always give 0.0.
//
// 8-bit results are exact for every ROI the arguments can describe: the
// kernels' totals are 128-bit, not the wrapping 32-bit sums that the
// exported L1 kernels return.
//
// Standard check profile: null -8, step < 1 -14, size < 1 -6, then for C3CMR
// coi outside 1..3 -52, then for 32f a source step not a multiple of 4 -108.
// The mask step needs no alignment; steps are not compared with the row.
#include <cmath>
#include <type_traits>

#include "core/check.h"
#include "norms/norms_kernels.h"

using namespace derivi6;
using kernels::NormKind;
using kernels::NormOf;

namespace {

// 2^52, the reciprocal of the double-precision machine epsilon.
constexpr double kZeroReferenceFactor = 4503599627370496.0;
// Divisor for a 32f relative norm whose reference is zero. Dividing by it scales the difference
// quantity up by about 2^52, as kZeroReferenceFactor does for 8-bit data, so a nonzero difference
// gives a huge ratio and a zero one stays 0.0.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

// Totals as doubles, whatever the pixel type.
struct Quantities {
  // For L2 this is the sum of squares, not yet rooted. finish takes the root only after any
  // division, so a relative L2 is sqrt(sum d^2 / sum r^2), which equals the ratio of the two L2
  // norms.
  double value;      // max |v|, sum |v| or sum v^2
  // Only relative norms read this. norm and plain difference norms use just value.
  double reference;  // the same of the second image alone
};

// Picks the pair of integer totals that match kind and widens them to double. A sum above 2^53 can
// round in the conversion; for example, an 8u L2 over a 1000 x 1000 all-255 image has a sum of
// squares of 65025000000, which is still exact.
Quantities quantities(NormKind kind, const IntTotals& t) {
  switch (kind) {
    case NormKind::kInf:
      return {static_cast<double>(t.maxAbs), static_cast<double>(t.refMaxAbs)};
    case NormKind::kL1:
      return {t.sumAbs.toDouble(), t.refSumAbs.toDouble()};
    case NormKind::kL2:
      // L2 leaves the switch so that the function always ends in a return: any kind other than
      // kInf and kL1 falls back to the squared sums.
      break;
  }
  return {t.sumSq.toDouble(), t.refSumSq.toDouble()};
}

// Same selection for 32f totals, which arrive as doubles and need no conversion.
Quantities quantities(NormKind kind, const FloatTotals& t) {
  switch (kind) {
    case NormKind::kInf:
      return {t.maxAbs, t.refMaxAbs};
    case NormKind::kL1:
      return {t.sumAbs, t.refSumAbs};
    case NormKind::kL2:
      break;
  }
  return {t.sumSq, t.refSumSq};
}

// Turns a quantity into the reported norm. Inf and L1 are already final, while L2 needs the root
// of its sum of squares; for example, a sum of squares of 25 gives 5.0.
double finish(NormKind kind, double value) {
  return kind == NormKind::kL2 ? std::sqrt(value) : value;
}

// Relative norm from the difference and reference quantities.
template <typename T>
double relative(NormKind kind, Quantities q) {
  // Left unset here: each branch below assigns it, chosen by whether the reference is zero and
  // whether T is a floating-point type.
  double ratio;
  // Exact test: any nonzero reference, however small, divides normally. For example, an 8u Inf
  // with difference max 10 and reference max 50 gives 0.2.
  if (q.reference != 0.0) {
    ratio = q.value / q.reference;
  } else if (std::is_floating_point<T>::value) {
    // 32f divides by kDoubleEpsilon. With a zero difference the ratio is still 0.0, so identical
    // images give 0.0.
    ratio = q.value / kDoubleEpsilon;
  } else {
    // 8u and 8s multiply by 2^52. An L1 difference of 3 over a zero reference gives
    // 13510798882111488, and an L2 sum of squares of 4 gives sqrt(4 x 2^52) = 2^27 = 134217728.
    ratio = q.value * kZeroReferenceFactor;
  }
  // For L2 the root is taken after the division, on the ratio of squared sums.
  return finish(kind, ratio);
}

// Norm of one image: checks the arguments, reduces the masked pixels of the selected element, and
// reports only the value quantity.
template <typename T>
RuxStatus norm(NormKind kind, const T* pSrc, int srcStep, const Rux8u* pMask,
               int maskStep, RuxiSize roiSize, Channels ch, Rux64f* pNorm) {
  // Any failed check returns its status before pNorm is written. The source step is checked for
  // ch.count() elements of T per pixel, the mask step in bytes.
  DERIVI6_RETURN_IF_FAILED(checkStandard(
      {pSrc, pMask, pNorm},
      {stepOf<T>(srcStep, ch.count()), step8u(maskStep)}, roiSize, ch));
  // normFlags asks the kernel for the totals of kind over the image alone, and ch.element() passes
  // which element of each pixel is read.
  const auto t = kernels::norm(reduceCall(normFlags(kind, NormOf::kImage), pSrc,
                                          srcStep, pMask, maskStep, roiSize,
                                          ch.element()));
  *pNorm = finish(kind, quantities(kind, t).value);
  return ruxStatusOk;
}

// Shared body of difference and relative norms. isRelative decides both what the kernel is asked
// to total and how the result is finished.
template <typename T>
RuxStatus normOfTwo(NormKind kind, bool isRelative, const T* pSrc1,
                    int src1Step, const T* pSrc2, int src2Step,
                    const Rux8u* pMask, int maskStep, RuxiSize roiSize,
                    Channels ch, Rux64f* pNorm) {
  // Checks pSrc1, pSrc2, pMask and pNorm together with both source steps (ch.count() elements of T
  // per pixel) and the byte mask step. pNorm stays unwritten on failure.
  DERIVI6_RETURN_IF_FAILED(checkStandard(
      {pSrc1, pSrc2, pMask, pNorm},
      {stepOf<T>(src1Step, ch.count()),
       stepOf<T>(src2Step, ch.count()), step8u(maskStep)},
      roiSize, ch));
  // Only a relative norm needs the reference totals of pSrc2; a plain difference asks for the
  // difference alone.
  const NormOf of = isRelative ? NormOf::kDiffAndRef : NormOf::kDiff;
  // Reduces d = a - b at each selected pixel, then converts the kernel totals to a pair of doubles
  // at once.
  const Quantities q = quantities(
      kind, kernels::norm(reduceCall(normFlags(kind, of), pSrc1, src1Step, pSrc2,
                                     src2Step, pMask, maskStep, roiSize,
                                     ch.element())));
  *pNorm = isRelative ? relative<T>(kind, q) : finish(kind, q.value);
  return ruxStatusOk;
}

// Fixes isRelative to false, so the result is the norm of pSrc1 - pSrc2. For example, 8u Inf with
// pixels 7 and 3 at the only selected place gives 4.0.
template <typename T>
RuxStatus normDiff(NormKind kind, const T* pSrc1, int src1Step, const T* pSrc2,
                   int src2Step, const Rux8u* pMask, int maskStep,
                   RuxiSize roiSize, Channels ch, Rux64f* pNorm) {
  return normOfTwo(kind, false, pSrc1, src1Step, pSrc2, src2Step, pMask,
                   maskStep, roiSize, ch, pNorm);
}

// Fixes isRelative to true; the division by the norm of pSrc2 happens in relative.
template <typename T>
RuxStatus normRel(NormKind kind, const T* pSrc1, int src1Step, const T* pSrc2,
                  int src2Step, const Rux8u* pMask, int maskStep,
                  RuxiSize roiSize, Channels ch, Rux64f* pNorm) {
  return normOfTwo(kind, true, pSrc1, src1Step, pSrc2, src2Step, pMask,
                   maskStep, roiSize, ch, pNorm);
}

}  // namespace

extern "C" {

// Norms of one image.

RuxStatus ruxiNorm_Inf_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  // Each export picks the norm kind and channel layout and forwards to the shared template, whose
  // T is deduced from the pointer type. C1MR variants pass kOneChannel.
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
// C3CMR variants turn coi into the channel selection. Its range is checked with the other
// arguments in checkStandard, which receives the result as ch.
RuxStatus ruxiNorm_Inf_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
// 8s data takes |v| in the unsigned range, so an Inf norm over a lone -128 gives 128.0.
RuxStatus ruxiNorm_Inf_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_Inf_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
// 32f totals arrive as doubles, so the FloatTotals overload of quantities is used.
RuxStatus ruxiNorm_Inf_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_Inf_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kInf, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
// L1 of 8u is the sum of the selected values; for example, 10, 20 and 30 under a mask of 1, 0, 1
// give 40.0.
RuxStatus ruxiNorm_L1_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L1_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNorm_L1_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L1_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNorm_L1_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L1_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL1, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
// L2 of 8u: values 3 and 4 give sqrt(9 + 16) = 5.0.
RuxStatus ruxiNorm_L2_8u_C1MR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L2_8u_C3CMR(const Rux8u* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNorm_L2_8s_C1MR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L2_8s_C3CMR(const Rux8s* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}
// An all-zero mask selects nothing and gives 0.0 here, as it does for every other type.
RuxStatus ruxiNorm_L2_32f_C1MR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNorm_L2_32f_C3CMR(const Rux32f* pSrc, int srcStep,
    const Rux8u* pMask, int maskStep, RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return norm(NormKind::kL2, pSrc, srcStep, pMask, maskStep, roiSize, channelOfInterest(coi), pNorm);
}

// Difference norms.

RuxStatus ruxiNormDiff_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  // Difference norms form d = a - b per selected pixel. For example, 8u Inf with a = 0 and b = 255
  // gives 255.0.
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
// 32f differences are formed in double, so 3e38f - (-3e38f) = 6e38 is kept even though it exceeds
// the float range.
RuxStatus ruxiNormDiff_Inf_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_Inf_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_L1_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L1_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
// L2 difference: a = (5, 5) and b = (2, 1) give sqrt(9 + 16) = 5.0.
RuxStatus ruxiNormDiff_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormDiff_L2_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormDiff_L2_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normDiff(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}

// Relative norms.

RuxStatus ruxiNormRel_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  // Relative Inf: a difference max of 10 over a reference max of 50 gives 0.2. If the second image
  // is all zero, the result is 10 x 2^52 instead.
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormRel_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormRel_Inf_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_Inf_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kInf, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
// Relative L1 over identical images is 0.0 even when the second image is all zero, because the
// scaled difference is still 0.
RuxStatus ruxiNormRel_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormRel_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormRel_L1_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L1_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL1, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
// Relative L2 divides sums of squares before the root; d = (1, 2, 2) and b = (0, 3, 4) give sqrt(9
// / 25) = 0.6.
RuxStatus ruxiNormRel_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step,
    const Rux8u* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
RuxStatus ruxiNormRel_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step,
    const Rux8s* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}
// 32f relative norms with a zero reference take the kDoubleEpsilon branch in relative rather than
// the 8-bit factor.
RuxStatus ruxiNormRel_L2_32f_C1MR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, kOneChannel, pNorm);
}
RuxStatus ruxiNormRel_L2_32f_C3CMR(const Rux32f* pSrc1, int src1Step,
    const Rux32f* pSrc2, int src2Step, const Rux8u* pMask, int maskStep,
    RuxiSize roiSize, int coi, Rux64f* pNorm) {
  return normRel(NormKind::kL2, pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep,
              roiSize, channelOfInterest(coi), pNorm);
}

}  // extern "C"
