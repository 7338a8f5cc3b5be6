// SPDX-License-Identifier: BSD-3-Clause
// Motion-history and fast-arctangent kernels. They check nothing: the
// caller guarantees valid pointers, non-negative sizes and steps that cover
// the rows it passes (len >= 0 for the arctangent).
#ifndef DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_
#define DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_

#include <cstddef>
#include <cstdint>

#include "derivi6.h"

namespace derivi6 {
namespace kernels {

// timestamp and thr are the bit patterns of their floats.
void updateMotionHistory(const uint8_t* sil, int silStep, float* mhi, int mhiStep,
                         RuxiSize roi, uint32_t timestamp, uint32_t thr);

void fastArctan(const float* y, const float* x, float* dst, size_t len);

}  // namespace kernels
}  // namespace derivi6

#endif  // DERIVI6_MOTION_GEOMETRY_MOTION_GEOMETRY_KERNELS_H_
