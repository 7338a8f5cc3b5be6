// SPDX-License-Identifier: BSD-3-Clause
// Norm kernels: the infinity, L1 and L2 norms of the masked pixels of one
// image, of the difference of two images, and of a difference together with
// its reference image, all through the shared masked-reduction loop: one
// per-target function per pixel type for every reduction the family uses.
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

IntTotals norm(const ReduceCall<uint8_t>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(NormReduce8u), call);
}
IntTotals norm(const ReduceCall<int8_t>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(NormReduce8s), call);
}
FloatTotals norm(const ReduceCall<float>& call) {
  return runReduce(HWY_DYNAMIC_DISPATCH(NormReduce32f), call);
}

}  // namespace kernels
}  // namespace derivi6
#endif  // HWY_ONCE
