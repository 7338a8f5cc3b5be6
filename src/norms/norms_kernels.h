// Norm kernels: the masked reductions behind the norms of one image, of a
// difference of two images and the relative norms. They check nothing: the
// caller guarantees valid pointers and steps; a width or height below 1
// reduces nothing.
#ifndef DERIVI6_KERNELS_NORMS_H_
#define DERIVI6_KERNELS_NORMS_H_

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

// The images of one norm: every norm is masked; channel is -1 for
// one-channel images, else the element 0..2 of 3-channel pixels.
template <typename T>
struct NormImages {
  const T* src1;
  int src1Step;
  const T* src2;
  int src2Step;
  const uint8_t* mask;
  int maskStep;
  int width;
  int height;
  int channel;
};

constexpr int kNoChannel = -1;

IntTotals norm(NormKind kind, NormOf of, const NormImages<uint8_t>& im);
IntTotals norm(NormKind kind, NormOf of, const NormImages<int8_t>& im);
FloatTotals norm(NormKind kind, NormOf of, const NormImages<float>& im);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_KERNELS_NORMS_H_
