// SPDX-License-Identifier: BSD-3-Clause
// Sums for the mean and standard deviation over the shared masked-reduction
// loop, one per-target function per pixel type for every reduction the
// family uses.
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

namespace kernels {

IntTotals statistics(const ReduceCall<uint8_t>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(Statistics8u), call);
}
IntTotals statistics(const ReduceCall<int8_t>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(Statistics8s), call);
}
FloatTotals statistics(const ReduceCall<float>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(Statistics32f), call);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
