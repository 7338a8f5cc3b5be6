// Sums for the mean and standard deviation over the shared masked-reduction
// loop, and the exported packed kernels, whose outputs keep their defined
// widths: the sum and the count in 32 bits (they wrap for very large
// selections), the sum of squares in 64 bits. The wrappers use the exact
// totals instead.
#include "statistics/statistics_kernels.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "statistics/statistics_hwy.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "simd/reduce-inl.h"

#include "core/image.h"

HWY_BEFORE_NAMESPACE();
namespace derivi6 {
namespace HWY_NAMESPACE {

// Every reduction the statistics use: the mean (sum and count under a
// mask) and the mean with standard deviation (sum and squares, with the
// count under a mask), of one channel or of a channel of three.
#define DERIVI6_STATISTICS_LAYOUTS(what) (what), kReduceC3 | (what)
template <typename T>
void StatisticsAny(unsigned flags, const ReduceImages<T>& im,
                   ReduceTotals<T>& t) {
  constexpr unsigned kMean = kReduceMasked | kReduceSum | kReduceCount;
  constexpr unsigned kStdDev = kReduceSum | kReduceSumSq;
  constexpr unsigned kMaskedStdDev = kReduceMasked | kReduceSum | kReduceSumSq | kReduceCount;
  ReduceOneOf<DERIVI6_STATISTICS_LAYOUTS(kMean), DERIVI6_STATISTICS_LAYOUTS(kStdDev),
              DERIVI6_STATISTICS_LAYOUTS(kMaskedStdDev)>(flags, im, t);
}
#undef DERIVI6_STATISTICS_LAYOUTS

void Statistics8u(unsigned flags, const ReduceImages<uint8_t>& im, IntTotals& t) {
  StatisticsAny(flags, im, t);
}
void Statistics8s(unsigned flags, const ReduceImages<int8_t>& im, IntTotals& t) {
  StatisticsAny(flags, im, t);
}
void Statistics32f(unsigned flags, const ReduceImages<float>& im, FloatTotals& t) {
  StatisticsAny(flags, im, t);
}

}  // namespace HWY_NAMESPACE
}  // namespace derivi6
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace derivi6 {

HWY_EXPORT(Statistics8u);
HWY_EXPORT(Statistics8s);
HWY_EXPORT(Statistics32f);

namespace {

// The reduction's flags and images; contiguous ROIs become one long row.
template <typename T>
unsigned layout(unsigned what, const T* src, int srcStep, const uint8_t* mask,
                int maskStep, RuxiSize roi, int channel,
                ReduceImages<T>& im) {
  const ptrdiff_t pixelBytes = ptrdiff_t{channel >= 0 ? 3 : 1} * ptrdiff_t{sizeof(T)};
  const Shape shape =
      mask != nullptr ? mergeContiguous(roi, {{srcStep, pixelBytes}, {maskStep, 1}})
                      : mergeContiguous(roi, {{srcStep, pixelBytes}});
  im = {src, srcStep, nullptr, 0, mask, maskStep, shape, channel >= 0 ? channel : 0};
  return what | (mask != nullptr ? unsigned{kReduceMasked} : 0u) |
         (channel >= 0 ? unsigned{kReduceC3} : 0u);
}

}  // namespace

namespace kernels {

IntTotals statistics(unsigned what, const uint8_t* src, int srcStep,
                     const uint8_t* mask, int maskStep, RuxiSize roi,
                     int channel) {
  ReduceImages<uint8_t> im;
  const unsigned flags = layout(what, src, srcStep, mask, maskStep, roi, channel, im);
  IntTotals t;
  HWY_DYNAMIC_DISPATCH(Statistics8u)(flags, im, t);
  return t;
}
IntTotals statistics(unsigned what, const int8_t* src, int srcStep,
                     const uint8_t* mask, int maskStep, RuxiSize roi,
                     int channel) {
  ReduceImages<int8_t> im;
  const unsigned flags = layout(what, src, srcStep, mask, maskStep, roi, channel, im);
  IntTotals t;
  HWY_DYNAMIC_DISPATCH(Statistics8s)(flags, im, t);
  return t;
}
FloatTotals statistics(unsigned what, const float* src, int srcStep,
                       const uint8_t* mask, int maskStep, RuxiSize roi,
                       int channel) {
  ReduceImages<float> im;
  const unsigned flags = layout(what, src, srcStep, mask, maskStep, roi, channel, im);
  FloatTotals t;
  HWY_DYNAMIC_DISPATCH(Statistics32f)(flags, im, t);
  return t;
}

}  // namespace kernels

namespace {

// The exported kernels' outputs: the low 32 bits of the sum and the count,
// the low 64 bits of the sum of squares.
int32_t low32(const Wide& v) { return v.low32(); }
int32_t low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int64_t low64(const Wide& v) { return static_cast<int64_t>(v.lo); }

template <typename T>
void sumKernel(const T* src, int srcStep, const uint8_t* mask, int maskStep,
               int width, int height, int channel, int* pSum, int* pCount) {
  const IntTotals t = kernels::statistics(kReduceSum | kReduceCount, src, srcStep, mask,
                                          maskStep, {width, height}, channel);
  *pSum = low32(t.sum);
  *pCount = low32(t.count);
}

template <typename T>
void sumSqKernel(const T* src, int srcStep, const uint8_t* mask, int maskStep,
                 int width, int height, int channel, int* pSum,
                 int64_t* pSumSq, int* pCount) {
  const unsigned what = kReduceSum | kReduceSumSq | (mask != nullptr ? kReduceCount : 0u);
  const IntTotals t = kernels::statistics(what, src, srcStep, mask, maskStep,
                                          {width, height}, channel);
  *pSum = low32(t.sum);
  *pSumSq = low64(t.sumSq);
  if (pCount != nullptr) *pCount = low32(t.count);
}

}  // namespace
}  // namespace derivi6

using derivi6::sumKernel;
using derivi6::sumSqKernel;

extern "C" {

int ownSum_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                   int maskStep, int width, int height, int* pSum,
                   int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, -1, pSum, pCount);
  return 0;
}
int ownSum_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                   int maskStep, int width, int height, int* pSum,
                   int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, -1, pSum, pCount);
  return 0;
}
int ownSum_8u_C3CMR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                    int maskStep, int width, int height, int channel,
                    int* pSum, int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, channel, pSum, pCount);
  return 0;
}
int ownSum_8s_C3CMR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                    int maskStep, int width, int height, int channel,
                    int* pSum, int* pCount) {
  sumKernel(pSrc, srcStep, pMask, maskStep, width, height, channel, pSum, pCount);
  return 0;
}

int m6_rxcvSumSq_8u_C1R(const Rux8u* pSrc, int srcStep, int width, int height,
                        int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, -1, pSum, pSumSq, nullptr);
  return 0;
}
int m6_rxcvSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width, int height,
                        int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, -1, pSum, pSumSq, nullptr);
  return 0;
}
int ownSumSq_8s_C1R(const Rux8s* pSrc, int srcStep, int width, int height,
                    int* pSum, int64_t* pSumSq) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, -1, pSum, pSumSq, nullptr);
  return 0;
}
// The channel comes from `channel`; pCoiMask, the channel's byte mask, is
// part of the signature and not read.
int m6_rxcvSumSq_8u_C3CR(const Rux8u* pSrc, int srcStep, int width, int height,
                         int channel, int* pSum, int64_t* pSumSq,
                         const Rux8u* pCoiMask) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, channel, pSum, pSumSq, nullptr);
  return 0;
}
int m6_rxcvSumSq_8s_C3CR(const Rux8s* pSrc, int srcStep, int width, int height,
                         int channel, int* pSum, int64_t* pSumSq,
                         const Rux8u* pCoiMask) {
  sumSqKernel(pSrc, srcStep, nullptr, 0, width, height, channel, pSum, pSumSq, nullptr);
  return 0;
}
int m6_rxcvSumSq_8u_C1MR(const Rux8u* pSrc, int srcStep, const Rux8u* pMask,
                         int maskStep, int width, int height, int* pSum,
                         int64_t* pSumSq, int* pCount) {
  sumSqKernel(pSrc, srcStep, pMask, maskStep, width, height, -1, pSum, pSumSq, pCount);
  return 0;
}
int m6_rxcvSumSq_8s_C1MR(const Rux8s* pSrc, int srcStep, const Rux8u* pMask,
                         int maskStep, int width, int height, int* pSum,
                         int64_t* pSumSq, int* pCount) {
  sumSqKernel(pSrc, srcStep, pMask, maskStep, width, height, -1, pSum, pSumSq, pCount);
  return 0;
}

}  // extern "C"
#endif  // HWY_ONCE
