// Fast arctangent kernel. It checks nothing: the caller guarantees valid
// pointers and len >= 0.
#ifndef DERIVI6_KERNELS_ARCTANGENT_H_
#define DERIVI6_KERNELS_ARCTANGENT_H_

#include <cstddef>

namespace derivi6 {
namespace kernels {

void fastArctan(const float* y, const float* x, float* dst, size_t len);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_KERNELS_ARCTANGENT_H_
