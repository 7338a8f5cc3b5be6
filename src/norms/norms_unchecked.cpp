// SPDX-License-Identifier: BSD-3-Clause
// The exported norm kernels. They check nothing; their outputs keep the
// library's fixed widths: maxima and wrapping 32-bit L1 sums as 32-bit
// values (an L1 sum wraps modulo 2^32 for large selections; the wrappers do
// not use it), sums of squares as 64-bit values. The zero-based channel of a
// C3CMR kernel is clamped to 0..2, as the channel copy kernels do, so no
// value reads outside the pixel.
#include <cstdint>

#include "core/image.h"
#include "derivi6.h"
#include "norms/norms_kernels.h"

namespace {

using derivi6::IntTotals;
using derivi6::kNoChannel;
using derivi6::kernels::NormKind;
using derivi6::kernels::NormOf;

// Clamping stands in for rejection because these kernels check nothing. A channel of 5 reduces
// channel 2 and -1 reduces channel 0, so the read never leaves the three values of a pixel.
int channelIndex(int channel) { return derivi6::clampTo(channel, 0, 2); }

// Builds the reduction of one image with no difference flag, so there is no second image. The
// pixel type T picks the uint8_t or int8_t norm overload, and the default kNoChannel is what the
// C1 kernels pass.
template <typename T>
IntTotals imageTotals(NormKind kind, const T* src, int srcStep, const Rux8u* mask,
                      int maskStep, int width, int height, int channel = kNoChannel) {
  return derivi6::kernels::norm(derivi6::reduceCall(normFlags(kind, NormOf::kImage), src,
                                                    srcStep, mask, maskStep,
                                                    {width, height}, channel));
}

// Works like imageTotals but takes a second image. Passing kDiff reduces src1 - src2. Passing
// kDiffAndRef also fills the ref fields with the same norm of src2 alone, in the same pass and
// over the same masked pixels.
template <typename T>
IntTotals diffTotals(NormKind kind, NormOf of, const T* src1, int src1Step, const T* src2,
                     int src2Step, const Rux8u* mask, int maskStep, int width, int height,
                     int channel = kNoChannel) {
  return derivi6::kernels::norm(derivi6::reduceCall(normFlags(kind, of), src1, src1Step,
                                                    src2, src2Step, mask, maskStep,
                                                    {width, height}, channel));
}

// The largest absolute 8-bit value or difference is 255, so the narrowing to int keeps the value
// whole.
int maxOf(const IntTotals& t) { return static_cast<int>(t.maxAbs); }

// Only the low 32 bits of the L1 sum are kept. For example, 16,843,010 masked pixels of 255 sum to
// 4,294,967,550, whose low 32 bits are 254.
int sum32Of(const IntTotals& t) { return t.sumAbs.low32(); }

// Only the lo word of the total sum of squares is written, with no null check, so pSumSq must
// point to writable storage.
int sumSqOf(const IntTotals& t, int64_t* pSumSq) {
  *pSumSq = static_cast<int64_t>(t.sumSq.lo);
  // Returns 0 whatever the totals hold, because nothing in this step can fail.
  return 0;
}

// Both outputs come from one pass. The first is the largest |src1 - src2| and the second the
// largest |src2| over the same masked pixels, and both pointers are written unchecked.
int relInf(const IntTotals& t, int32_t* pDiff, int32_t* pRef) {
  *pDiff = static_cast<int32_t>(t.maxAbs);
  *pRef = static_cast<int32_t>(t.refMaxAbs);
  return 0;
}

// Both sums are cut to 32 bits as in sum32Of, so the difference sum and the reference sum can each
// wrap on its own for a large selection.
int relL1(const IntTotals& t, int32_t* pDiff, int32_t* pRef) {
  *pDiff = t.sumAbs.low32();
  *pRef = t.refSumAbs.low32();
  return 0;
}

// Writes the lo words of both square sums. Both sums cover the same masked pixels, so their ratio
// compares like with like.
int relL2(const IntTotals& t, int64_t* pDiff, int64_t* pRef) {
  *pDiff = static_cast<int64_t>(t.sumSq.lo);
  *pRef = static_cast<int64_t>(t.refSumSq.lo);
  return 0;
}

}  // namespace

extern "C" {

// Norms of one image.

int m6_rxcvNorm_Inf_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height) {
  // Returns the norm itself as an int, where the L2 kernels instead write their value through a
  // pointer and return 0.
  return maxOf(
      imageTotals(NormKind::kInf, pSrc, srcStep, pMask, maskStep, width, height));
}
// For 8s the absolute value of -128 is 128, so this result lies in 0..128.
int m6_rxcvNorm_Inf_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height) {
  return maxOf(
      imageTotals(NormKind::kInf, pSrc, srcStep, pMask, maskStep, width, height));
}
// Returns the masked L1 sum, which wraps modulo 2^32. For 8u each pixel adds at most 255, so the
// wrap starts past 16,843,009 pixels.
int ownNorm_L1_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
                       int width, int height) {
  return sum32Of(
      imageTotals(NormKind::kL1, pSrc, srcStep, pMask, maskStep, width, height));
}
// For 8s each pixel adds at most 128 (from -128), so the wrap needs more than 33,554,431 pixels.
int ownNorm_L1_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask, int maskStep,
                       int width, int height) {
  return sum32Of(
      imageTotals(NormKind::kL1, pSrc, srcStep, pMask, maskStep, width, height));
}
// The result is the sum of squares, not its square root. Each 8u pixel adds at most 255 x 255 =
// 65025.
int m6_rxcvNorm_L2_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, int width, int height, int64_t* pSumSq) {
  return sumSqOf(
      imageTotals(NormKind::kL2, pSrc, srcStep, pMask, maskStep, width, height), pSumSq);
}
// Each signed pixel adds at most 128 x 128 = 16384 to the sum of squares.
int m6_rxcvNorm_L2_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, int width, int height, int64_t* pSumSq) {
  return sumSqOf(
      imageTotals(NormKind::kL2, pSrc, srcStep, pMask, maskStep, width, height), pSumSq);
}
// The channel is clamped before the call. Only the chosen value of each three-value pixel enters
// the maximum.
int m6_rxcvNorm_Inf_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                             int maskStep, int width, int height, int channel) {
  return maxOf(imageTotals(NormKind::kInf, pSrc, srcStep, pMask, maskStep, width, height,
                           channelIndex(channel)));
}
// Same as the 8u C3 kernel, with the 8s range of 0..128 for the result.
int m6_rxcvNorm_Inf_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                             int maskStep, int width, int height, int channel) {
  return maxOf(imageTotals(NormKind::kInf, pSrc, srcStep, pMask, maskStep, width, height,
                           channelIndex(channel)));
}
// Writes the sum of squares of the chosen value only, so it is at most a third of the work of a
// full-pixel sum, and pSumSq is written unchecked.
int m6_rxcvNorm_L2_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height, int channel,
                            int64_t* pSumSq) {
  return sumSqOf(imageTotals(NormKind::kL2, pSrc, srcStep, pMask, maskStep, width, height,
                             channelIndex(channel)),
                 pSumSq);
}
// The chosen signed value adds at most 16384 per pixel.
int m6_rxcvNorm_L2_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height, int channel,
                            int64_t* pSumSq) {
  return sumSqOf(imageTotals(NormKind::kL2, pSrc, srcStep, pMask, maskStep, width, height,
                             channelIndex(channel)),
                 pSumSq);
}

// Difference and relative norms, 8u C1MR.
int m6_rxcvNormDiff_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height) {
  // The difference of two 8u pixels spans -255..255, so its absolute maximum stays within 255 and
  // fits the int result.
  return maxOf(diffTotals(NormKind::kInf, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step,
                          pMask, maskStep, width, height));
}
// Each masked pixel adds at most |0 - 255| = 255, so this sum wraps as soon as the plain 8u L1 sum
// would.
int m6_rxcvNormDiff_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height) {
  return sum32Of(diffTotals(NormKind::kL1, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height));
}
// Each differing pixel adds at most 65025, written through pSumSq as the lo word.
int m6_rxcvNormDiff_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height, int64_t* pSumSq) {
  return sumSqOf(diffTotals(NormKind::kL2, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height),
                 pSumSq);
}
// kDiffAndRef fills maxAbs and refMaxAbs in one pass. pDiff receives the difference norm and pRef
// the norm of src2 alone.
int ownNormRel_Inf_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                           int src2Step, const Rux8u* pMask, int maskStep, int width,
                           int height, int32_t* pDiff, int32_t* pRef) {
  return relInf(diffTotals(NormKind::kInf, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                           src2Step, pMask, maskStep, width, height),
                pDiff, pRef);
}
// Both outputs are low 32 bits, so a large selection can wrap the difference sum and the reference
// sum by different amounts.
int ownNormRel_L1_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                          int src2Step, const Rux8u* pMask, int maskStep, int width,
                          int height, int32_t* pDiff, int32_t* pRef) {
  return relL1(diffTotals(NormKind::kL1, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                          src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}
// The difference adds at most 65025 per pixel and the reference at most 65025 as well, both
// written as lo words.
int m6_rxcvNormRel_L2_8u_C1MR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                              int src2Step, const Rux8u* pMask, int maskStep, int width,
                              int height, int64_t* pDiff, int64_t* pRef) {
  return relL2(diffTotals(NormKind::kL2, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                          src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}

// Difference and relative norms, 8s C1MR.
int m6_rxcvNormDiff_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height) {
  // 127 - (-128) = 255, so a signed difference reaches the same magnitude as an unsigned one even
  // though each operand stays within 128.
  return maxOf(diffTotals(NormKind::kInf, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step,
                          pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height) {
  // Each term is at most 255 here as in the 8u kernel, so the 32-bit wrap point is the same.
  return sum32Of(diffTotals(NormKind::kL1, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height, int64_t* pSumSq) {
  // Each differing pixel adds up to 255 x 255 = 65025, though a single 8s value squares to at most
  // 16384.
  return sumSqOf(diffTotals(NormKind::kL2, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height),
                 pSumSq);
}
// The difference reaches 255 in pDiff while src2 alone reaches only 128 in pRef.
int ownNormRel_Inf_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                           int src2Step, const Rux8u* pMask, int maskStep, int width,
                           int height, int32_t* pDiff, int32_t* pRef) {
  return relInf(diffTotals(NormKind::kInf, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                           src2Step, pMask, maskStep, width, height),
                pDiff, pRef);
}
// The reference sum grows by at most 128 per pixel and the difference sum by at most 255, so the
// difference wraps first.
int ownNormRel_L1_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                          int src2Step, const Rux8u* pMask, int maskStep, int width,
                          int height, int32_t* pDiff, int32_t* pRef) {
  return relL1(diffTotals(NormKind::kL1, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                          src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}
// The reference adds at most 16384 per pixel and the difference at most 65025.
int m6_rxcvNormRel_L2_8s_C1MR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                              int src2Step, const Rux8u* pMask, int maskStep, int width,
                              int height, int64_t* pDiff, int64_t* pRef) {
  return relL2(diffTotals(NormKind::kL2, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2,
                          src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}

// Difference and relative norms, 8u C3CMR.
int m6_rxcvNormDiff_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                                 int src2Step, const Rux8u* pMask, int maskStep,
                                 int width, int height, int channel) {
  // One clamped index serves both images, so the same value of each pixel is subtracted.
  return maxOf(diffTotals(NormKind::kInf, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step,
                          pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height, int channel) {
  // Only the chosen value contributes, at most 255 per pixel, to the 32-bit sum.
  return sum32Of(diffTotals(NormKind::kL1, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height,
                            channelIndex(channel)));
}
int m6_rxcvNormDiff_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height, int channel, int64_t* pSumSq) {
  // The sum of squared differences of one value per pixel is written unchecked through pSumSq.
  return sumSqOf(
      diffTotals(NormKind::kL2, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step, pMask,
                 maskStep, width, height, channelIndex(channel)),
      pSumSq);
}
int ownNormRel_Inf_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                            int src2Step, const Rux8u* pMask, int maskStep, int width,
                            int height, int channel, int32_t* pDiff, int32_t* pRef) {
  // The difference norm and the src2 norm are both taken over the same clamped channel.
  return relInf(
      diffTotals(NormKind::kInf, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}
int ownNormRel_L1_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                           int src2Step, const Rux8u* pMask, int maskStep, int width,
                           int height, int channel, int32_t* pDiff, int32_t* pRef) {
  // Both sums keep only 32 bits and cover the same chosen channel.
  return relL1(
      diffTotals(NormKind::kL1, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}
int m6_rxcvNormRel_L2_8u_C3CMR(const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height, int channel, int64_t* pDiff, int64_t* pRef) {
  // Both lo words are written unchecked, and both pDiff and pRef must be valid.
  return relL2(
      diffTotals(NormKind::kL2, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}

// Difference and relative norms, 8s C3CMR.
int m6_rxcvNormDiff_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                                 int src2Step, const Rux8u* pMask, int maskStep,
                                 int width, int height, int channel) {
  // The signed difference of the chosen value spans -255..255, as in the C1 kernel.
  return maxOf(diffTotals(NormKind::kInf, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step,
                          pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height, int channel) {
  // The chosen value adds at most 255 per pixel here as well.
  return sum32Of(diffTotals(NormKind::kL1, NormOf::kDiff, pSrc1, src1Step, pSrc2,
                            src2Step, pMask, maskStep, width, height,
                            channelIndex(channel)));
}
int m6_rxcvNormDiff_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                                int src2Step, const Rux8u* pMask, int maskStep, int width,
                                int height, int channel, int64_t* pSumSq) {
  // The clamped channel and the sum of squares behave as in the 8u C3 kernel.
  return sumSqOf(
      diffTotals(NormKind::kL2, NormOf::kDiff, pSrc1, src1Step, pSrc2, src2Step, pMask,
                 maskStep, width, height, channelIndex(channel)),
      pSumSq);
}
int ownNormRel_Inf_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                            int src2Step, const Rux8u* pMask, int maskStep, int width,
                            int height, int channel, int32_t* pDiff, int32_t* pRef) {
  // pRef is at most 128 here because it comes from one signed value alone.
  return relInf(
      diffTotals(NormKind::kInf, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}
int ownNormRel_L1_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                           int src2Step, const Rux8u* pMask, int maskStep, int width,
                           int height, int channel, int32_t* pDiff, int32_t* pRef) {
  // The reference sum grows by at most 128 per pixel, and the difference sum by at most 255.
  return relL1(
      diffTotals(NormKind::kL1, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}
int m6_rxcvNormRel_L2_8s_C3CMR(const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
                               int src2Step, const Rux8u* pMask, int maskStep, int width,
                               int height, int channel, int64_t* pDiff, int64_t* pRef) {
  // The reference adds at most 16384 per pixel and the difference at most 65025, both over the one
  // clamped channel.
  return relL2(
      diffTotals(NormKind::kL2, NormOf::kDiffAndRef, pSrc1, src1Step, pSrc2, src2Step,
                 pMask, maskStep, width, height, channelIndex(channel)),
      pDiff, pRef);
}

}  // extern "C"
