// SPDX-License-Identifier: BSD-3-Clause
// The norms folder: Inf, L1 and L2 norms of an image, of a difference and
// relative ones. norms.cpp holds the checked wrappers, norms_hwy.cpp the
// family's per-target reductions and their dispatch, norms_unchecked.cpp
// the exported kernels that check nothing. The loop itself and its scalar
// twin are shared with the statistics (simd/reduce-inl.h,
// simd/reduce_scalar.h); reduceCall is the way in.
//
// Norm kernels: the masked reductions behind the norms of one image, of a
// difference of two images and the relative norms. They check nothing: the
// caller guarantees valid pointers and steps; a width or height below 1
// reduces nothing (see reduceCall).
#ifndef DERIVI6_NORMS_NORMS_KERNELS_H_
#define DERIVI6_NORMS_NORMS_KERNELS_H_

#include <cstdint>

#include "derivi6.h"
#include "simd/reduce_scalar.h"

namespace derivi6 {
namespace kernels {

// Which norm: the reduction flag of its quantity.
enum class NormKind : unsigned {
  kInf = kReduceMaxAbs,
  kL1 = kReduceSumAbs,
  kL2 = kReduceSumSq,
};

// What is reduced: one image (src2 unused), the difference src1 - src2, or
// the difference together with the same norm of src2 alone.
enum class NormOf : unsigned {
  kImage = 0,
  kDiff = kReduceDiff,
  kDiffAndRef = kReduceDiff | kReduceRef,
};

// What a norm asks of reduceCall: every norm is masked.
constexpr unsigned normFlags(NormKind kind, NormOf of) {
  return kReduceMasked | static_cast<unsigned>(kind) | static_cast<unsigned>(of);
}

// The totals of a reduction made by reduceCall with normFlags.
IntTotals norm(const ReduceCall<uint8_t>& call);
IntTotals norm(const ReduceCall<int8_t>& call);
FloatTotals norm(const ReduceCall<float>& call);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_NORMS_NORMS_KERNELS_H_
