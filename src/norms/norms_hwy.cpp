// Norm kernels: the infinity, L1 and L2 norms of the masked pixels of one
// image, of the difference of two images, and of a difference together with
// its reference image, all through the shared masked-reduction loop. A ROI
// whose rows are back to back is walked as one long row.
//
// The exported kernels keep their fixed outputs: maxima and wrapping 32-bit
// L1 sums as 32-bit values, sums of squares as 64-bit values. The wrappers
// use the exact totals instead.
#include "norms/norms_kernels.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "norms/norms_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/reduce-inl.h"

#include "core/image.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {

// Every norm is masked; the layouts are one channel or a channel of three.
#define DERIVI6_NORM_QUANTITIES(layout)                                   \
  kReduceMasked | (layout) | kReduceMaxAbs,                               \
      kReduceMasked | (layout) | kReduceSumAbs,                           \
      kReduceMasked | (layout) | kReduceSumSq
#define DERIVI6_NORM_SOURCES(layout)                                      \
  DERIVI6_NORM_QUANTITIES(layout), DERIVI6_NORM_QUANTITIES((layout) | kReduceDiff), \
      DERIVI6_NORM_QUANTITIES((layout) | kReduceDiff | kReduceRef)

template <typename T>
HWY_INLINE void NormReduce(unsigned flags, const ReduceImages<T>& im,
                           ReduceTotals<T>& t) {
  ReduceOneOf<DERIVI6_NORM_SOURCES(0u), DERIVI6_NORM_SOURCES(kReduceC3)>(
      flags, im, t);
}

#undef DERIVI6_NORM_SOURCES
#undef DERIVI6_NORM_QUANTITIES

void NormReduce8u(unsigned flags, const ReduceImages<uint8_t>& im,
                  IntTotals& t) {
  NormReduce(flags, im, t);
}
void NormReduce8s(unsigned flags, const ReduceImages<int8_t>& im,
                  IntTotals& t) {
  NormReduce(flags, im, t);
}
void NormReduce32f(unsigned flags, const ReduceImages<float>& im,
                   FloatTotals& t) {
  NormReduce(flags, im, t);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(NormReduce8u);
HWY_EXPORT(NormReduce8s);
HWY_EXPORT(NormReduce32f);

namespace kernels {
namespace {

template <typename T>
unsigned flagsOf(NormKind kind, NormOf of, const NormImages<T>& im) {
  return kReduceMasked | static_cast<unsigned>(kind) |
         static_cast<unsigned>(of) |
         (im.channel == kNoChannel ? 0u : kReduceC3);
}

template <typename T>
ReduceImages<T> imagesOf(NormOf of, const NormImages<T>& im) {
  const RuxiSize roi{im.width, im.height};
  const int elems = im.channel == kNoChannel ? 1 : 3;
  const ptrdiff_t pixelBytes = elems * static_cast<ptrdiff_t>(sizeof(T));
  const Shape shape =
      of == NormOf::kImage
          ? mergeContiguous(roi, {{im.src1Step, pixelBytes}, {im.maskStep, 1}})
          : mergeContiguous(roi, {{im.src1Step, pixelBytes},
                                  {im.src2Step, pixelBytes},
                                  {im.maskStep, 1}});
  return {im.src1, im.src1Step, im.src2, im.src2Step, im.mask, im.maskStep,
          shape, im.channel == kNoChannel ? 0 : im.channel};
}

template <typename T, typename Call>
ReduceTotals<T> run(NormKind kind, NormOf of, const NormImages<T>& im,
                    Call call) {
  ReduceTotals<T> t;
  if (im.width < 1 || im.height < 1) return t;
  call(flagsOf(kind, of, im), imagesOf(of, im), t);
  return t;
}

}  // namespace

IntTotals norm(NormKind kind, NormOf of, const NormImages<uint8_t>& im) {
  return run(kind, of, im, HWY_DYNAMIC_DISPATCH(NormReduce8u));
}
IntTotals norm(NormKind kind, NormOf of, const NormImages<int8_t>& im) {
  return run(kind, of, im, HWY_DYNAMIC_DISPATCH(NormReduce8s));
}
FloatTotals norm(NormKind kind, NormOf of, const NormImages<float>& im) {
  return run(kind, of, im, HWY_DYNAMIC_DISPATCH(NormReduce32f));
}

}  // namespace kernels
}  // namespace derivi6

// ---------------------------------------------------------------------------
// Exported kernels. Their outputs keep the library's fixed widths: a 32-bit
// L1 sum wraps modulo 2^32 for large selections (the wrappers do not use it).
// The zero-based channel of a C3CMR kernel is clamped to 0..2, as the channel
// copy kernels do, so no value reads outside the pixel.

namespace {

using derivi6::IntTotals;
using derivi6::kernels::NormImages;
using derivi6::kernels::NormKind;
using derivi6::kernels::NormOf;

template <typename T>
NormImages<T> oneImage(const T* src, int srcStep, const Rux8u* mask,
                       int maskStep, int width, int height,
                       int channel = derivi6::kernels::kNoChannel) {
  return {src, srcStep, nullptr, 0, mask, maskStep, width, height, channel};
}

template <typename T>
NormImages<T> twoImages(const T* src1, int src1Step, const T* src2,
                        int src2Step, const Rux8u* mask, int maskStep,
                        int width, int height,
                        int channel = derivi6::kernels::kNoChannel) {
  return {src1, src1Step, src2, src2Step, mask, maskStep, width, height,
          channel};
}

int channelIndex(int channel) { return derivi6::clampTo(channel, 0, 2); }

template <typename T>
int maxOf(NormOf of, const NormImages<T>& im) {
  return static_cast<int>(derivi6::kernels::norm(NormKind::kInf, of, im).maxAbs);
}

template <typename T>
int sum32Of(NormOf of, const NormImages<T>& im) {
  return derivi6::kernels::norm(NormKind::kL1, of, im).sumAbs.low32();
}

template <typename T>
int sumSqOf(NormOf of, const NormImages<T>& im, int64_t* pSumSq) {
  *pSumSq = static_cast<int64_t>(
      derivi6::kernels::norm(NormKind::kL2, of, im).sumSq.lo);
  return 0;
}

template <typename T>
int relInf(const NormImages<T>& im, int32_t* pDiff, int32_t* pRef) {
  const IntTotals t =
      derivi6::kernels::norm(NormKind::kInf, NormOf::kDiffAndRef, im);
  *pDiff = static_cast<int32_t>(t.maxAbs);
  *pRef = static_cast<int32_t>(t.refMaxAbs);
  return 0;
}

template <typename T>
int relL1(const NormImages<T>& im, int32_t* pDiff, int32_t* pRef) {
  const IntTotals t =
      derivi6::kernels::norm(NormKind::kL1, NormOf::kDiffAndRef, im);
  *pDiff = t.sumAbs.low32();
  *pRef = t.refSumAbs.low32();
  return 0;
}

template <typename T>
int relL2(const NormImages<T>& im, int64_t* pDiff, int64_t* pRef) {
  const IntTotals t =
      derivi6::kernels::norm(NormKind::kL2, NormOf::kDiffAndRef, im);
  *pDiff = static_cast<int64_t>(t.sumSq.lo);
  *pRef = static_cast<int64_t>(t.refSumSq.lo);
  return 0;
}

}  // namespace

extern "C" {

// Norms of one image.

int m6_rxcvNorm_Inf_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height) {
  return maxOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height));
}
int m6_rxcvNorm_Inf_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height) {
  return maxOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height));
}
int ownNorm_L1_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                       int maskStep, int width, int height) {
  return sum32Of(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height));
}
int ownNorm_L1_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                       int maskStep, int width, int height) {
  return sum32Of(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height));
}
int m6_rxcvNorm_L2_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, int width, int height, int64_t* pSumSq) {
  return sumSqOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height),
                 pSumSq);
}
int m6_rxcvNorm_L2_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                           int maskStep, int width, int height, int64_t* pSumSq) {
  return sumSqOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height),
                 pSumSq);
}
int m6_rxcvNorm_Inf_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                             int maskStep, int width, int height, int channel) {
  return maxOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height,
                                        channelIndex(channel)));
}
int m6_rxcvNorm_Inf_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                             int maskStep, int width, int height, int channel) {
  return maxOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height,
                                        channelIndex(channel)));
}
int m6_rxcvNorm_L2_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height, int channel,
                            int64_t* pSumSq) {
  return sumSqOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height,
                                          channelIndex(channel)),
                 pSumSq);
}
int m6_rxcvNorm_L2_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                            int maskStep, int width, int height, int channel,
                            int64_t* pSumSq) {
  return sumSqOf(NormOf::kImage, oneImage(pSrc, srcStep, pMask, maskStep, width, height,
                                          channelIndex(channel)),
                 pSumSq);
}

// Difference and relative norms, 8u C1MR.
int m6_rxcvNormDiff_Inf_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height) {
  return maxOf(NormOf::kDiff,
               twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L1_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height) {
  return sum32Of(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L2_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pSumSq) {
  return sumSqOf(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
                 pSumSq);
}
int ownNormRel_Inf_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int32_t* pDiff, int32_t* pRef) {
  return relInf(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
                pDiff, pRef);
}
int ownNormRel_L1_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int32_t* pDiff, int32_t* pRef) {
  return relL1(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}
int m6_rxcvNormRel_L2_8u_C1MR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pDiff, int64_t* pRef) {
  return relL2(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}

// Difference and relative norms, 8s C1MR.
int m6_rxcvNormDiff_Inf_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height) {
  return maxOf(NormOf::kDiff,
               twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L1_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height) {
  return sum32Of(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height));
}
int m6_rxcvNormDiff_L2_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pSumSq) {
  return sumSqOf(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
                 pSumSq);
}
int ownNormRel_Inf_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int32_t* pDiff, int32_t* pRef) {
  return relInf(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
                pDiff, pRef);
}
int ownNormRel_L1_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int32_t* pDiff, int32_t* pRef) {
  return relL1(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}
int m6_rxcvNormRel_L2_8s_C1MR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height,
    int64_t* pDiff, int64_t* pRef) {
  return relL2(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height),
               pDiff, pRef);
}

// Difference and relative norms, 8u C3CMR.
int m6_rxcvNormDiff_Inf_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel) {
  return maxOf(NormOf::kDiff,
               twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L1_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel) {
  return sum32Of(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L2_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int64_t* pSumSq) {
  return sumSqOf(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
                 pSumSq);
}
int ownNormRel_Inf_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef) {
  return relInf(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
                pDiff, pRef);
}
int ownNormRel_L1_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef) {
  return relL1(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
               pDiff, pRef);
}
int m6_rxcvNormRel_L2_8u_C3CMR(
    const Rux8u* pSrc1, int src1Step, const Rux8u* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int64_t* pDiff, int64_t* pRef) {
  return relL2(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
               pDiff, pRef);
}

// Difference and relative norms, 8s C3CMR.
int m6_rxcvNormDiff_Inf_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel) {
  return maxOf(NormOf::kDiff,
               twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L1_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel) {
  return sum32Of(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)));
}
int m6_rxcvNormDiff_L2_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int64_t* pSumSq) {
  return sumSqOf(NormOf::kDiff,
                 twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
                 pSumSq);
}
int ownNormRel_Inf_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef) {
  return relInf(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
                pDiff, pRef);
}
int ownNormRel_L1_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int32_t* pDiff, int32_t* pRef) {
  return relL1(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
               pDiff, pRef);
}
int m6_rxcvNormRel_L2_8s_C3CMR(
    const Rux8s* pSrc1, int src1Step, const Rux8s* pSrc2,
    int src2Step, const Rux8u* pMask, int maskStep, int width, int height, int channel,
    int64_t* pDiff, int64_t* pRef) {
  return relL2(twoImages(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, width, height, channelIndex(channel)),
               pDiff, pRef);
}

}  // extern "C"
#endif  // HWY_ONCE
